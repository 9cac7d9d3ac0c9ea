/*
 * Text helpers for rules, and the filling of command text with parts of a match. The filling is
 * one chain: InsertParameters finds a reference, MatchParameter fetches its text and
 * QuoteParameter escapes it before it is spliced in. AppendUnescaped undoes those backslash
 * escapes, so unescaping has to follow insertion. No function keeps state between calls.
 */
#include "core/commands/ToolBox.h"

#include <limits>
#include <optional>

#include "core/commands/MatchCollection.h"

namespace kestrune::ToolBox {

namespace {

// A plain range test also holds for UTF-8 bytes, which are negative where char is signed;
// std::isdigit is undefined for those.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// One ANSI escape sequence: ESC, "[", parameters, one final word character.
constexpr std::string_view kAnsiSequence = "(?:\\x1B\\[[\\d;]*\\w)";

}  // namespace

// Drops each CR and puts a new one before each LF, so text already in CR LF form is unchanged. A
// lone CR vanishes without leaving a break: "a\rb" becomes "ab".
std::string NormalizeLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\r')
            continue;
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

bool IsYes(std::string_view text) {
    auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return false;
    auto last = text.find_last_not_of(' ');
    std::string_view t = text.substr(first, last - first + 1);
    // Guards the indexing below. Only spaces were trimmed, so "yes" with a tab behind it fails
    // here.
    if (t.size() != 3)
        return false;
    auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    return up(t[0]) == 'Y' && up(t[1]) == 'E' && up(t[2]) == 'S';
}

std::string YesNo(bool value) {
    return value ? "yes" : "no";
}

std::string TranslatePattern(std::string_view pattern) {
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '\\' || i + 1 >= pattern.size()) {
            out += pattern[i];
            continue;
        }
        // A backslash and the character behind it are taken as a pair, so in "\\a" the backslash
        // stays escaped and the a stays a letter. The inserted group does not capture, which keeps
        // the numbering of the pattern's own groups.
        if (pattern[i + 1] == 'a')
            out += kAnsiSequence;
        else
            out.append(pattern.substr(i, 2));
        ++i;
    }
    return out;
}

// Number 0 is the whole first match, 1 its first group. A group that took no part in the match
// gives an empty text, as a number out of range does.
std::string MatchParameter(const MatchCollection* matches, std::int64_t n) {
    if (!matches || matches->Count() == 0 || n < 0)
        return {};
    const auto& match = matches->Item(0);
    if (n == 0)
        return match.Value;
    if (static_cast<std::uint64_t>(n) > match.SubMatches.size())
        return {};
    const auto& group = match.SubMatches[static_cast<std::size_t>(n - 1)];
    return group ? *group : std::string();
}

std::string QuoteParameter(char marker, std::string_view value) {
    // Backslashes are doubled in a pass of their own, before the escapes below add backslashes
    // that must stay single.
    std::string doubled;
    doubled.reserve(value.size() + 2);
    for (char c : value) {
        if (c == '\\')
            doubled += '\\';
        doubled += c;
    }
    std::string out;
    out.reserve(doubled.size() + 8);
    if (marker == '$') {
        // A VBScript string expression: quotes doubled, line breaks spliced in as constants.
        out += '"';
        for (char c : doubled) {
            if (c == '"')
                out += "\"\"";
            else if (c == '\r')
                out += "\" & vbCr & \"";
            else if (c == '\n')
                out += "\" & vbLf & \"";
            else
                out += c;
        }
        out += '"';
        return out;
    }
    for (char c : doubled) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '#' && marker == kPoundMarker)
            out += "\\#";  // the value cannot start a script call
        else
            out += c;
    }
    return out;
}

std::string EscapeText(std::string_view text) {
    return QuoteParameter('%', text);
}

// Digits are copied to `out` behind their marker, and the reference is swapped for its value once
// something ends it. With "x" in group 1, "a%1b" gives "axb", while "\%1" stays as written,
// backslash included. Inserted values are not scanned again, so a "%2" inside one remains text.
std::string InsertParameters(std::string_view text, const MatchCollection* matches) {
    std::string out;
    out.reserve(text.size() + 16);
    bool escaped = false;
    std::optional<std::size_t> pending;  // where the pending reference's marker is in `out`
    char pendingMarker = 0;              // '$', '%' or kPoundMarker
    std::size_t markerBytes = 0;         // the marker's bytes in `out` ("£" takes two)

    auto complete = [&] {
        if (pending && out.size() > *pending + markerBytes) {
            std::int64_t n = 0;
            for (std::size_t i = *pending + markerBytes; i < out.size(); ++i) {
                n = n * 10 + (out[i] - '0');
                // Beyond any group: the value is empty whatever the digits say.
                if (n > std::numeric_limits<std::int32_t>::max())
                    n = -1;
                if (n < 0)
                    break;
            }
            // The digits are the tail of `out` here, so replacing to the end removes just the
            // marker and its number.
            out.replace(*pending, std::string::npos,
                        QuoteParameter(pendingMarker, MatchParameter(matches, n)));
        }
        pending.reset();
    };

    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        std::size_t length = c == '$' || c == '%' ? 1 : 0;
        if (text.substr(i, kPound.size()) == kPound) {
            c = kPoundMarker;
            length = kPound.size();
        }
        if (length > 0 && !escaped) {
            const std::string_view marker = text.substr(i, length);
            i += length - 1;
            if (pending && out.size() > *pending + markerBytes) {
                // A reference with digits ends at the next marker, so "%1%2" inserts both.
                complete();
            } else if (pending && *pending == 0 && out == marker) {
                // A doubled marker at the very start stays as written.
                pending.reset();
                out += marker;
                continue;
            }
            // An earlier marker that got no digits stays in `out` as text: "a%%1" becomes "a%" and
            // the value of group 1.
            pending = out.size();
            pendingMarker = c;
            markerBytes = length;
            out += marker;
        } else if (isDigit(c)) {
            out += c;
            escaped = false;
        } else {
            complete();
            out += c;
            escaped = c == '\\' ? !escaped : false;
        }
        if (c != '\\')
            escaped = false;
    }
    complete();
    return out;
}

// `text` must not view `out`, since appending may reallocate it.
void AppendUnescaped(std::string& out, std::string_view text) {
    std::size_t at = text.find('\\');
    out.append(text.substr(0, at));
    if (at == std::string_view::npos)
        return;
    for (std::size_t i = at; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        char next = text[++i];
        switch (next) {
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 'v':
                out += '\v';
                break;
            case 'f':
                out += '\f';
                break;
            case 't':
                out += '\t';
                break;
            // Covers the doubled backslash and "\#"; before other characters the backslash is
            // simply dropped.
            default:
                out += next;
        }
    }
}

std::string Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendUnescaped(out, text);
    return out;
}

// The separator goes too: "a/b\c" gives "a/b". A bare name and "/x" both give an empty result.
std::string ParentFolder(std::string_view path) {
    // Stored paths may come from either kind of system, so both separators count.
    auto pos = path.find_last_of("\\/");
    if (pos == std::string_view::npos)
        return {};
    return std::string(path.substr(0, pos));
}

}  // namespace kestrune::ToolBox
