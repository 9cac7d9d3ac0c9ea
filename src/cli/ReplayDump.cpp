/*
 * Turns the state a replay leaves behind into text, and parses the list that picks the parts to
 * print. Parsing and printing share one name table, so a section is headed by the same name that
 * selects it. runReplay parses the list before it replays anything and calls WriteDump after the
 * last chunk, so the sections show the final state. The escaping used for received and sent bytes
 * also serves runEval.
 */
#include "cli/ReplayDump.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "base/text/Convert.h"
#include "core/terminal/Terminal.h"

namespace kestrune::cli {

namespace {

struct SectionName {
    DumpSection section;
    std::string_view name;
};

// A new DumpSection needs a row here, or ParseDumpList can't select it and NameOf has no heading
// for it, and also a case in WriteDump.
constexpr std::array<SectionName, 7> kSections = {{
    {DumpSection::Screen, "screen"},
    {DumpSection::Attrs, "attrs"},
    {DumpSection::Style, "style"},
    {DumpSection::Text, "text"},
    {DumpSection::Sent, "sent"},
    {DumpSection::Cursor, "cursor"},
    {DumpSection::Echo, "echo"},
}};

std::string_view NameOf(DumpSection section) {
    for (const auto& s : kSections) {
        if (s.section == section) {
            return s.name;
        }
    }
    return {};
}

void WriteScreen(std::ostream& out, const Terminal& vt) {
    for (std::int32_t r = 0; r < vt.Rows(); ++r)
        out << vt.LiveRowUtf8(r) << '\n';
}

void WriteAttrs(std::ostream& out, const Terminal& vt) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (std::int32_t r = 0; r < vt.Rows(); ++r) {
        std::string row;
        for (std::int32_t c = 0; c < vt.Columns(); ++c) {
            const std::uint8_t a = vt.LiveCell(r, c).Attribute();
            // High digit first, so attribute 0x1f prints as "1f" and a row is exactly two
            // characters per column, with no separators.
            row.push_back(kHex[a >> 4]);
            row.push_back(kHex[a & 15]);
        }
        out << row << '\n';
    }
}

void WriteStyle(std::ostream& out, const Terminal& vt) {
    for (std::int32_t r = 0; r < vt.Rows(); ++r) {
        out << vt.LiveRowStyles(r) << '\n';
    }
}

}  // namespace

std::optional<std::vector<DumpSection>> ParseDumpList(std::string_view list, std::string& bad) {
    std::vector<DumpSection> sections;
    std::size_t start = 0;
    // "<=" lets an empty last name be seen: "screen," has size 7, so start reaches 7, the name is
    // empty and the list is refused with an empty `bad`. An empty list fails the same way. For
    // "screen,attrs" start goes 0, 7, 13 and the loop ends. A name listed twice is kept twice and
    // printed twice.
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string_view name = list.substr(start, comma - start);
        bool found = false;
        for (const auto& s : kSections) {
            if (s.name == name) {
                sections.push_back(s.section);
                found = true;
            }
        }
        if (!found) {
            bad = std::string(name);
            return std::nullopt;
        }
        start = comma + 1;
    }
    return sections;
}

std::string EscapeBytes(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        // Without the cast, a byte such as 0xE9 would be negative where char is signed, and "%02x"
        // would print more than two digits for it.
        const auto b = static_cast<unsigned char>(ch);
        switch (b) {
            // The backslash is escaped too, so that a real line feed (\n) can be told from a
            // backslash followed by the letter n (\\n).
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (b >= 0x20 && b <= 0x7E) {
                    out.push_back(ch);
                } else {
                    // Four characters, as in \xe9, and the closing null.
                    char buf[5];
                    std::snprintf(buf, sizeof buf, "\\x%02x", b);
                    out += buf;
                }
                break;
        }
    }
    return out;
}

void WriteDump(std::ostream& out, const Terminal& terminal, const ReplayRecord& record,
               const std::vector<DumpSection>& sections) {
    for (DumpSection section : sections) {
        out << "== " << NameOf(section) << '\n';
        switch (section) {
            case DumpSection::Screen:
                WriteScreen(out, terminal);
                break;
            case DumpSection::Attrs:
                WriteAttrs(out, terminal);
                break;
            case DumpSection::Style:
                WriteStyle(out, terminal);
                break;
            case DumpSection::Text:
                // This prints one line even for empty text, whereas "sent" prints only its heading
                // when nothing was sent. runReplay gathers the text only if this section was asked
                // for.
                out << EscapeBytes(record.text) << '\n';
                break;
            case DumpSection::Sent:
                for (const auto& bytes : record.sent) {
                    out << EscapeBytes(bytes) << '\n';
                }
                break;
            case DumpSection::Cursor:
                out << terminal.Cursor().row << ' ' << terminal.Cursor().column << '\n';
                break;
            case DumpSection::Echo:
                out << (terminal.LocalEcho() ? "true" : "false") << '\n';
                break;
        }
    }
}

}  // namespace kestrune::cli
