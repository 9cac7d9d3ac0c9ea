#include "core/persistence/SessionFileReader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <exception>
#include <fstream>
#include <optional>
#include <pugixml.hpp>
#include <stdexcept>
#include <string_view>

#include "base/text/Convert.h"
#include "base/text/Utf.h"
#include "core/commands/ToolBox.h"
#include "core/persistence/SessionFileText.h"

namespace kestrune {

namespace {

std::string Attr(const pugi::xml_node& node, const char* name) {
    return sessionfile::ParsedText(node.attribute(name).value());
}

bool IsStrict(const pugi::xml_node& node) {
    std::string format = Attr(node, "format");
    for (char& c : format) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return format == "STRICT";
}

// Walks the subtree in document order through parent and sibling links rather than by recursion,
// so content nested a million levels deep cannot exhaust the stack.
void AppendText(const pugi::xml_node& node, std::string& out) {
    pugi::xml_node current = node.first_child();
    while (current) {
        const pugi::xml_node_type type = current.type();
        if (type == pugi::node_pcdata || type == pugi::node_cdata) {
            out += current.value();
        } else if (type == pugi::node_element && current.first_child()) {
            current = current.first_child();
            continue;
        }
        while (current != node && !current.next_sibling()) {
            current = current.parent();
        }
        if (current == node) {
            return;
        }
        current = current.next_sibling();
    }
}

// An element's character content: its text and CDATA sections together.
std::string Text(const pugi::xml_node& node) {
    std::string utf8;
    AppendText(node, utf8);
    return sessionfile::ParsedText(utf8);
}

std::string TextOf(const pugi::xml_node& node) {
    return IsStrict(node) ? Text(node) : sessionfile::TidyText(Text(node));
}

// A failure of one value (unreadable or refused) leaves that setting as it was.
template <typename Fn>
void Tolerant(Fn&& fn) {
    try {
        fn();
    } catch (const std::exception&) {
    }
}

void ReadRule(const pugi::xml_node& rule, RuleKind kind, SessionFileTarget& target) {
    SessionFileRule r;
    r.name = Attr(rule, "name");
    if (const pugi::xml_node pattern = rule.child("pattern")) {
        r.enabled = ToolBox::IsYes(Attr(pattern, "enabled"));
        r.caseSensitive = ToolBox::IsYes(Attr(pattern, "case"));
        // Only the exact lower-case "no" turns Simple off; rules written before the attribute
        // existed were all simple.
        r.simple = Attr(pattern, "simple") != "no";
        const pugi::xml_node event = rule.child("event");
        if (!event) {
            throw std::runtime_error("The rule '" + r.name + "' has no event element.");
        }
        r.command = TextOf(event);
        r.pattern = TextOf(pattern);
        if (r.name.empty()) {
            r.name = r.pattern;
        }
    } else {
        // The earlier form: the element's text is the command and its name is the pattern.
        if (sessionfile::TrimSpaces(r.name).empty()) {
            return;
        }
        r.command = TextOf(rule);
        r.pattern = r.name;
        r.caseSensitive = false;
        r.enabled = true;
        r.simple = true;
    }
    target.AddRule(kind, r);
}

void ReadKeyBinding(const pugi::xml_node& keybind, SessionFileTarget& target) {
    SessionFileKeyBinding binding;
    binding.shift = (ToolBox::IsYes(Attr(keybind, "shift")) ? 1 : 0) +
                    (ToolBox::IsYes(Attr(keybind, "ctrl")) ? 2 : 0) +
                    (ToolBox::IsYes(Attr(keybind, "alt")) ? 4 : 0);
    const auto key = sessionfile::ReadKey(Attr(keybind, "key"));
    if (!key) {
        return;
    }
    binding.keyCode = *key;
    binding.command = Text(keybind);
    target.AddKeyBinding(binding);
}

// Absent means `auto`; a name the program does not know is said and read as `auto`, so a file
// from a newer version still opens.
void ReadEncoding(const pugi::xml_node& connection, SessionFileTarget& target) {
    const pugi::xml_attribute attribute = connection.attribute("encoding");
    const std::string name = Attr(connection, "encoding");
    const std::optional<text::Encoding> encoding =
        attribute ? text::ParseEncoding(name) : text::Encoding::Auto;
    if (!encoding) {
        target.LoadProblem("The session file's encoding \"" + name +
                           "\" is not one of auto, utf-8, windows-1252, iso-8859-1, cp437; auto "
                           "is used.");
    }
    target.SetEncoding(encoding.value_or(text::Encoding::Auto));
}

// An interval outside 0.1..86400 seconds is brought to the nearer end; one that is no number
// at all cannot be guessed and refuses the file, as a rule without its command does.
void ReadTimer(const pugi::xml_node& timer, SessionFileTarget& target) {
    SessionFileTimer t;
    t.name = Attr(timer, "name");
    const std::string interval = Attr(timer, "interval");
    const std::optional<double> seconds = sessionfile::ReadDecimal(interval);
    if (!seconds) {
        throw std::runtime_error("The timer '" + t.name + "' has no valid interval: '" + interval +
                                 "'.");
    }
    t.interval = std::clamp(*seconds, 0.1, 86400.0);
    // Absent flags keep a timer's defaults: enabled and repeating.
    const std::string enabled = Attr(timer, "enabled");
    t.enabled = enabled.empty() || ToolBox::IsYes(enabled);
    const std::string repeat = Attr(timer, "repeat");
    t.repeat = repeat.empty() || ToolBox::IsYes(repeat);
    t.offline = ToolBox::IsYes(Attr(timer, "offline"));
    if (const pugi::xml_node event = timer.child("event")) {
        t.command = TextOf(event);
    }
    target.AddTimer(t);
}

void ReadOptions(const pugi::xml_node& options, SessionFileTarget& target) {
    const pugi::xml_node walk = options.child("WalkLetters");
    Tolerant([&] {
        const std::string letters = Attr(walk, "value");
        if (!letters.empty()) {
            target.SetWalkLetters(letters);
        }
    });
    Tolerant([&] {
        const std::string enabled = Attr(walk, "enabled");
        target.SetWalkLettersEnabled(enabled.empty() || ToolBox::IsYes(enabled));
    });
    Tolerant([&] {
        const std::string value = Attr(options.child("JumpOnKeyPressed"), "value");
        if (!value.empty()) {
            target.SetJumpOnKeyPressed(ToolBox::IsYes(value));
        }
    });
    Tolerant([&] {
        const std::string value = Attr(options.child("JumpOnOutput"), "value");
        if (!value.empty()) {
            target.SetJumpOnOutput(ToolBox::IsYes(value));
        }
    });
    Tolerant([&] {
        const std::string value = Attr(options.child("TabWidth"), "value");
        if (!value.empty()) {
            if (const auto width = sessionfile::ReadWholeNumber(value, INT32_MIN, INT32_MAX)) {
                target.SetTabWidth(static_cast<std::int32_t>(*width));
            }
        }
    });
    Tolerant([&] { target.SetColors16(ToolBox::IsYes(Attr(options.child("Colors16"), "value"))); });
    if (const pugi::xml_node echo = options.child("EchoColor")) {
        // "#RRGGBB"; anything else leaves the echo in the program's colour.
        const std::string value = Attr(echo, "value");
        if (value.size() == 7 && value[0] == '#' &&
            value.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
            const auto rgb = static_cast<std::uint32_t>(std::stoul(value.substr(1), nullptr, 16));
            Tolerant([&] {
                target.SetEchoColor(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
            });
        }
    }
    if (const pugi::xml_node gmcp = options.child("gmcp")) {
        Tolerant([&] { target.SetGmcpSupports(Attr(gmcp, "supports")); });
    }
    if (const pugi::xml_node log = options.child("log")) {
        Tolerant([&] {
            target.SetLog({Attr(log, "file"), ToolBox::IsYes(Attr(log, "timestamps")),
                           ToolBox::IsYes(Attr(log, "onconnect")), Attr(log, "pattern")});
        });
    }
    Tolerant([&] {
        // A number out of range is brought into it; anything else leaves the default.
        const std::string value = Attr(options.child("ScrollbackLines"), "value");
        constexpr std::int64_t kExact = std::int64_t{1} << 53;  // every whole double up to it
        if (const auto lines = sessionfile::ReadWholeNumber(value, -kExact, kExact)) {
            target.SetScrollbackLines(static_cast<std::int32_t>(
                std::clamp<std::int64_t>(*lines, kDefaultScrollbackLines, kMaxScrollbackLines)));
        }
    });
    const pugi::xml_node connection = options.child("Connection");
    const std::string name = Attr(connection, "name");
    if (name.empty()) {
        return;
    }
    Tolerant([&] { target.SetSessionName(name); });
    Tolerant([&] { target.SetHost(Attr(connection, "host")); });
    Tolerant([&] {
        if (const auto port =
                sessionfile::ReadWholeNumber(Attr(connection, "port"), INT32_MIN, INT32_MAX)) {
            target.SetPort(static_cast<std::int32_t>(*port));
        }
    });
    Tolerant([&] { target.SetTls(Attr(connection, "tls") == "yes"); });
    Tolerant([&] { ReadEncoding(connection, target); });
    Tolerant([&] { target.SetLogin(Attr(connection, "login")); });
    Tolerant([&] { target.SetNamePrompt(Attr(connection, "nameprompt")); });
    Tolerant([&] { target.SetPasswordPrompt(Attr(connection, "passwordprompt")); });
    Tolerant([&] { target.SetReconnect(Attr(connection, "reconnect") == "yes"); });
}

void ReadPalette(const pugi::xml_node& colors, SessionFileTarget& target) {
    Tolerant([&] {
        const auto d = sessionfile::ReadWholeNumber(Attr(colors, "default"), INT32_MIN, INT32_MAX);
        const std::int64_t index = d && *d >= 0 && *d <= 15 ? *d : 7;
        target.SetDefaultColor(static_cast<std::int32_t>(index));
    });
    for (const pugi::xml_node color : colors.children("color")) {
        Tolerant([&] {
            const auto index = sessionfile::ReadWholeNumber(Attr(color, "index"), 0, 15);
            std::string value = Attr(color, "value");
            if (!value.empty() && value.front() == '#') {
                value.erase(0, 1);
            }
            const auto rgb = sessionfile::ReadHex(value);
            if (index && rgb) {
                target.SetColor(static_cast<int>(*index), *rgb);
            }
        });
    }
}

void ReadAppearance(const pugi::xml_node& terminal, SessionFileTarget& target) {
    if (!terminal) {
        return;
    }
    if (const pugi::xml_node font = terminal.child("font")) {
        Tolerant([&] {
            const auto size = sessionfile::ReadWholeNumber(Attr(font, "size"), -32768, 32767);
            target.SetFont(Attr(font, "name"), static_cast<std::int16_t>(size.value_or(0)),
                           ToolBox::IsYes(Attr(font, "bold")));
        });
    }
    const pugi::xml_node chat = terminal.child("chatwindow");
    if (!chat) {
        return;
    }
    Tolerant([&] {
        if (const auto back = sessionfile::ReadHex(Attr(chat, "bgcolor"))) {
            target.SetCmdBoxBackColor(*back);
        }
    });
    Tolerant([&] {
        if (const auto fore = sessionfile::ReadHex(Attr(chat, "fgcolor"))) {
            target.SetCmdBoxForeColor(*fore);
        }
    });
    Tolerant([&] {
        if (const auto height = sessionfile::ReadDecimal(Attr(chat, "height"))) {
            target.SetCmdBoxHeight(*height);
        }
    });
    Tolerant([&] { target.UpdateLayout(); });
}

bool DeclaresUtf8(std::string_view bytes) {
    if (bytes.substr(0, 5) != "<?xml") {
        return false;
    }
    std::string prolog(bytes.substr(0, bytes.find("?>")));
    for (char& c : prolog) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return prolog.find("utf-8") != std::string::npos;
}

// The offset of the first byte that is no part of a well-formed UTF-8 character (RFC 3629: no
// overlong form, surrogate or value past U+10FFFF), or npos.
std::size_t FirstMalformedUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const text::Utf8Char c = text::DecodeUtf8(bytes.substr(i), text::Utf8Check::Strict);
        if (!c.codePoint) {
            return i;
        }
        i += c.length;
    }
    return std::string_view::npos;
}

std::size_t LineAt(std::string_view bytes, std::size_t offset) {
    const std::string_view before = bytes.substr(0, std::min(offset, bytes.size()));
    return 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
}

[[noreturn]] void ThrowParseError(std::size_t line, const std::string& reason) {
    throw Error(kErrSessionFileParse,
                "XML Parse error.\r\nLine " + std::to_string(line) + ": " + reason,
                kSessionFileErrorSource);
}

[[noreturn]] void ThrowReadError(const std::string& description) {
    throw Error(kErrSessionFileRead, description, kSessionFileErrorSource);
}

}  // namespace

bool SessionFileReader::Load(const std::string& fileName, SessionFileTarget& session) {
    std::ifstream file(fileName, std::ios::binary);
    if (!file) {
        ThrowParseError(0, std::string("The file could not be opened: ") + std::strerror(errno));
    }
    // Read in blocks: a character-at-a-time stream iterator costs more than parsing the XML, and
    // a read error (a folder, an I/O failure) sets badbit instead of escaping as an exception.
    std::string bytes;
    std::array<char, 64 * 1024> block;
    while (file.read(block.data(), block.size()) || file.gcount() > 0) {
        bytes.append(block.data(), static_cast<std::size_t>(file.gcount()));
    }
    if (file.bad()) {
        ThrowParseError(0, std::string("The file could not be read: ") + std::strerror(errno));
    }
    // The parser works in UTF-8; a file that starts with the UTF-8 byte-order mark (as some
    // editors save) or declares UTF-8 is that already. Any other is declared ISO-8859-1 but, as
    // every version has written it, holds Windows-1252 bytes; line ends stay where they were, so
    // the lines of parse errors still refer to the file.
    constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
    std::string utf8;
    const bool bom = std::string_view(bytes).substr(0, kUtf8Bom.size()) == kUtf8Bom;
    if (bom || DeclaresUtf8(bytes)) {
        utf8 = std::move(bytes);
        if (bom) {
            utf8.erase(0, kUtf8Bom.size());
        }
        // A file that says it is UTF-8 and is not is refused rather than read with guesses: the
        // overlong C0 AF, for one, would otherwise become "/" in a command.
        if (const std::size_t bad = FirstMalformedUtf8(utf8); bad != std::string_view::npos) {
            ThrowParseError(LineAt(utf8, bad), "invalid UTF-8 sequence in a file declared UTF-8");
        }
    } else {
        utf8 = text::Windows1252ToUtf8(bytes);
    }

    // Line ends are kept as they stand (no CR LF folding), so a command in a CDATA section
    // reads back byte for byte. Whitespace-only layout text between elements is dropped, but an
    // element whose only content is white space keeps it: a pattern of one space is a real one.
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(utf8.data(), utf8.size(),
                        (pugi::parse_default & ~pugi::parse_eol) | pugi::parse_ws_pcdata_single,
                        pugi::encoding_utf8);
    if (!parsed) {
        const auto offset = static_cast<std::size_t>(std::max<std::ptrdiff_t>(parsed.offset, 0));
        ThrowParseError(LineAt(utf8, offset), parsed.description());
    }

    const pugi::xml_node root = doc.child("savefile");
    if (!root) {
        ThrowReadError("The file has no savefile root element.");
    }
    try {
        for (int i = 0; i < 3; ++i) {
            const std::string section(kRuleSections[i]);
            const std::string element(kRuleElements[i]);
            for (const pugi::xml_node list : root.children(section.c_str())) {
                for (const pugi::xml_node rule : list.children(element.c_str())) {
                    ReadRule(rule, kRuleKinds[i], session);
                }
            }
        }
    } catch (const std::exception& e) {
        ThrowReadError(sessionfile::Describe(e));
    }

    for (const pugi::xml_node scripts : root.children("scripts")) {
        for (const pugi::xml_node module : scripts.children("file")) {
            Tolerant([&] {
                session.AddModule({Attr(module, "name"), Attr(module, "location"),
                                   ToolBox::IsYes(Attr(module, "enabled"))});
            });
        }
    }
    try {
        session.ApplyScriptChanges();
    } catch (const std::exception& e) {
        ThrowReadError(sessionfile::Describe(e));
    }

    for (const pugi::xml_node bindings : root.children("keybindings")) {
        for (const pugi::xml_node keybind : bindings.children("keybind")) {
            Tolerant([&] { ReadKeyBinding(keybind, session); });
        }
    }
    try {
        for (const pugi::xml_node timers : root.children("timers")) {
            for (const pugi::xml_node timer : timers.children("timer")) {
                ReadTimer(timer, session);
            }
        }
    } catch (const std::exception& e) {
        ThrowReadError(sessionfile::Describe(e));
    }
    ReadOptions(root.child("options"), session);
    ReadPalette(root.child("colors"), session);
    ReadAppearance(root.child("terminal"), session);
    return true;
}

}  // namespace kestrune
