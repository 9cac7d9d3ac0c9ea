#include "core/persistence/SessionFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "base/text/Utf8Text.h"
#include "base/text/Windows1252.h"
#include "core/commands/ToolBox.h"
#include "core/persistence/SessionFileText.h"

namespace kestrune {

namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
constexpr std::string_view kCdataEnd = "]]>";

// The layout is fixed byte for byte, so the text is emitted directly rather than through
// a document serializer: containers open and close on lines of their own, every other node is
// one line of standard XML. The file keeps the form older versions read: declared ISO-8859-1,
// each character that Windows-1252 holds written as its byte, and every other character as a
// character reference, so any Unicode text reads back unchanged.

// XML 1.0 has no form for U+0000, not even a character reference, and a parser stops at it: a
// file holding one would not load at all. Such a save is refused before anything is written.
class NulInText : public std::runtime_error {
public:
    NulInText()
        : std::runtime_error(
              "A text holds a NUL character (Chr(0)), which a session file "
              "cannot store; the file was left as it was.") {}
};

[[noreturn]] void RefuseNul(std::string_view what, std::string_view name) {
    std::string message = "The ";
    message += what;
    message += " '";
    message += name;
    message +=
        "' holds a NUL character (Chr(0)), which a session file cannot store; the file was "
        "left as it was.";
    throw std::runtime_error(message);
}

// The Windows-1252 byte of the character starting at `at`, or its character reference when the
// code page has none; `at` moves past the character.
void AppendCharacter(std::string& out, std::string_view text, std::size_t& at) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + at;
    const text::Utf8Step step =
        text::DecodeUtf8Step(p, reinterpret_cast<const unsigned char*>(text.data()) + text.size());
    at += step.length;
    if (const auto byte = text::EncodeWindows1252(step.codePoint)) {
        out += static_cast<char>(*byte);
        return;
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    char digits[8];
    std::size_t n = 0;
    for (char32_t v = step.codePoint; v != 0 || n == 0; v >>= 4) {
        digits[n++] = kHex[v & 0xF];
    }
    out += "&#x";
    while (n > 0) {
        out += digits[--n];
    }
    out += ';';
}

void AppendEscaped(std::string& out, std::string_view text, bool attribute) {
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (static_cast<unsigned char>(c) >= 0x80) {
            AppendCharacter(out, text, at);
            continue;
        }
        ++at;
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += attribute ? ">" : "&gt;";
                break;
            case '"':
                out += attribute ? "&quot;" : "\"";
                break;
            // A parser folds raw TABs and line breaks in attribute values to spaces and turns
            // CR LF into LF in text; as character references they come back as they were.
            case '\t':
                out += attribute ? "&#9;" : "\t";
                break;
            case '\n':
                out += attribute ? "&#10;" : "\n";
                break;
            case '\r':
                out += "&#13;";
                break;
            case '\0':
                throw NulInText();
            default:
                out += c;
        }
    }
}

// A command holding "]]>" cannot stand in one CDATA section: it is split after "]]", so the
// sections join back to the original text.
std::vector<std::string_view> CdataPieces(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(kCdataEnd, start);
        if (end == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end + 2 - start));
        start = end + 2;
    }
}

void AppendCdata(std::string& out, std::string_view piece) {
    if (piece.find('\0') != std::string_view::npos) {
        throw NulInText();
    }
    // A character the file's code page lacks cannot stand inside CDATA, where references are
    // not read: the section closes before it, the reference follows, and a new section opens.
    out += "<![CDATA[";
    for (std::size_t at = 0; at < piece.size();) {
        const auto c = static_cast<unsigned char>(piece[at]);
        if (c < 0x80) {
            out += piece[at++];
            continue;
        }
        std::string one;
        AppendCharacter(one, piece, at);
        if (one.size() == 1) {
            out += one;
        } else {
            out += "]]>";
            out += one;
            out += "<![CDATA[";
        }
    }
    out += "]]>";
}

struct Attribute {
    std::string_view name;
    std::string_view value;
};

class Writer {
public:
    std::string text;

    void Line(int depth, std::string_view content) {
        text.append(static_cast<std::size_t>(depth), '\t');
        text += content;
        text += "\r\n";
    }

    std::string Tag(std::string_view name, std::initializer_list<Attribute> attributes,
                    std::string_view close) {
        return Tag(name, std::vector<Attribute>(attributes), close);
    }
    std::string Tag(std::string_view name, const std::vector<Attribute>& attributes,
                    std::string_view close) {
        std::string tag = "<";
        tag += name;
        for (const auto& [attrName, value] : attributes) {
            tag += ' ';
            tag += attrName;
            tag += "=\"";
            AppendEscaped(tag, value, true);
            tag += '"';
        }
        tag += close;
        return tag;
    }

    void Empty(int depth, std::string_view name, std::initializer_list<Attribute> attributes) {
        Line(depth, Tag(name, attributes, "/>"));
    }
    void Empty(int depth, std::string_view name, const std::vector<Attribute>& attributes) {
        Line(depth, Tag(name, attributes, "/>"));
    }
    void Open(int depth, std::string_view name, std::initializer_list<Attribute> attributes = {}) {
        Line(depth, Tag(name, attributes, ">"));
    }
    void Close(int depth, std::string_view name) { Line(depth, "</" + std::string(name) + ">"); }
};

void WriteRule(Writer& w, std::string_view element, const SessionFileRule& rule) {
    w.Open(2, element, {{"name", rule.name}});
    std::string pattern = w.Tag("pattern",
                                {{"enabled", ToolBox::YesNo(rule.enabled)},
                                 {"case", ToolBox::YesNo(rule.caseSensitive)},
                                 {"format", "strict"},
                                 {"simple", ToolBox::YesNo(rule.simple)}},
                                rule.pattern.empty() ? "/>" : ">");
    if (!rule.pattern.empty()) {
        AppendEscaped(pattern, rule.pattern, false);
        pattern += "</pattern>";
    }
    w.Line(3, pattern);
    std::string event = w.Tag("event", {{"format", "strict"}}, ">");
    for (const auto piece : CdataPieces(rule.command)) {
        AppendCdata(event, piece);
    }
    event += "</event>";
    w.Line(3, event);
    w.Close(2, element);
}

void WriteRules(Writer& w, std::string_view section, std::string_view element,
                const std::vector<SessionFileRule>& rules) {
    if (rules.empty()) {
        w.Empty(1, section, {});
        return;
    }
    w.Open(1, section);
    for (const auto& rule : rules) {
        try {
            WriteRule(w, element, rule);
        } catch (const NulInText&) {
            RefuseNul(element, rule.name);
        }
    }
    w.Close(1, section);
}

void WriteModules(Writer& w, const std::vector<SessionFileModule>& modules) {
    if (modules.empty()) {
        w.Empty(1, "scripts", {});
        return;
    }
    w.Open(1, "scripts");
    for (const auto& module : modules) {
        w.Empty(2, "file",
                {{"name", module.name},
                 {"location", module.fileName},
                 {"enabled", ToolBox::YesNo(module.enabled)}});
    }
    w.Close(1, "scripts");
}

void WriteKeyBindings(Writer& w, const std::vector<SessionFileKeyBinding>& bindings) {
    if (bindings.empty()) {
        w.Empty(1, "keybindings", {});
        return;
    }
    w.Open(1, "keybindings");
    for (const auto& binding : bindings) {
        // A shift state outside 1..7 carries no modifier attributes at all.
        const std::int32_t shift = binding.shift >= 1 && binding.shift <= 7 ? binding.shift : 0;
        const std::string key = sessionfile::FormatKey(binding.keyCode);
        std::string tag = "<keybind";
        if (shift & 1) {
            tag += " shift=\"yes\"";
        }
        if (shift & 2) {
            tag += " ctrl=\"yes\"";
        }
        if (shift & 4) {
            tag += " alt=\"yes\"";
        }
        tag += " key=\"";
        AppendEscaped(tag, key, true);
        tag += "\">";
        w.Line(2, tag);
        for (const auto piece : CdataPieces(binding.command)) {
            std::string cdata;
            try {
                AppendCdata(cdata, piece);
            } catch (const NulInText&) {
                RefuseNul("key binding", key);
            }
            w.Line(3, cdata);
        }
        w.Close(2, "keybind");
    }
    w.Close(1, "keybindings");
}

void WriteTimers(Writer& w, const std::vector<SessionFileTimer>& timers) {
    if (timers.empty()) {
        return;
    }
    w.Open(1, "timers");
    for (const auto& timer : timers) {
        const std::string interval = sessionfile::FormatMeasure(timer.interval);
        const std::string enabled = ToolBox::YesNo(timer.enabled);
        const std::string repeat = ToolBox::YesNo(timer.repeat);
        try {
            if (timer.offline) {
                w.Open(2, "timer",
                       {{"name", timer.name},
                        {"enabled", enabled},
                        {"interval", interval},
                        {"repeat", repeat},
                        {"offline", "yes"}});
            } else {
                w.Open(2, "timer",
                       {{"name", timer.name},
                        {"enabled", enabled},
                        {"interval", interval},
                        {"repeat", repeat}});
            }
            std::string event = w.Tag("event", {{"format", "strict"}}, ">");
            for (const auto piece : CdataPieces(timer.command)) {
                AppendCdata(event, piece);
            }
            event += "</event>";
            w.Line(3, event);
        } catch (const NulInText&) {
            RefuseNul("timer", timer.name);
        }
        w.Close(2, "timer");
    }
    w.Close(1, "timers");
}

void WritePalette(Writer& w, const SessionFileSource& session) {
    const std::string defaultColor = std::to_string(session.DefaultColor());
    w.Open(1, "colors", {{"default", defaultColor}});
    for (int i = 0; i < kPaletteSize; ++i) {
        const std::string index = std::to_string(i);
        std::string value = "#";  // not "#" + std::string&&: GCC 12's false -Wrestrict at -O3
        value += sessionfile::SixHexDigits(session.Color(i));
        w.Empty(2, "color", {{"index", index}, {"value", value}});
    }
    w.Close(1, "colors");
}

void WriteAppearance(Writer& w, const SessionFileSource& session) {
    w.Open(1, "terminal");
    const std::string back = sessionfile::SixHexDigits(session.CmdBoxBackColor());
    const std::string fore = sessionfile::SixHexDigits(session.CmdBoxForeColor());
    const std::string height = sessionfile::FormatMeasure(session.CmdBoxHeight());
    w.Empty(2, "chatwindow", {{"bgcolor", back}, {"fgcolor", fore}, {"height", height}});
    const std::string fontName = session.FontName();
    const std::string fontSize = std::to_string(session.FontSize());
    w.Empty(2, "font",
            {{"name", fontName}, {"size", fontSize}, {"bold", ToolBox::YesNo(session.FontBold())}});
    w.Close(1, "terminal");
}

void WriteOptions(Writer& w, const SessionFileSource& session) {
    w.Open(1, "options");
    w.Empty(2, "JumpOnKeyPressed", {{"value", ToolBox::YesNo(session.JumpOnKeyPressed())}});
    w.Empty(2, "JumpOnOutput", {{"value", ToolBox::YesNo(session.JumpOnOutput())}});
    const std::string tabWidth = std::to_string(session.TabWidth());
    w.Empty(2, "TabWidth", {{"value", tabWidth}});
    const std::string name = session.SessionName();
    const std::string host = session.Host();
    const std::string port = std::to_string(session.Port());
    std::vector<Attribute> connection{{"name", name}, {"host", host}, {"port", port}};
    if (session.Tls()) {
        connection.push_back({"tls", "yes"});
    }
    if (session.Reconnect()) {
        connection.push_back({"reconnect", "yes"});
    }
    const std::string login = session.Login();
    const std::string namePrompt = session.NamePrompt();
    const std::string passwordPrompt = session.PasswordPrompt();
    for (const Attribute optional : {Attribute{"login", login}, Attribute{"nameprompt", namePrompt},
                                     Attribute{"passwordprompt", passwordPrompt}}) {
        if (!optional.value.empty()) {
            connection.push_back(optional);
        }
    }
    if (const text::Encoding encoding = session.Encoding(); encoding != text::Encoding::Auto) {
        connection.push_back({"encoding", text::EncodingName(encoding)});
    }
    w.Empty(2, "Connection", connection);
    if (const std::string supports = session.GmcpSupports(); !supports.empty()) {
        w.Empty(2, "gmcp", {{"supports", supports}});
    }
    if (const SessionFileLog log = session.Log(); log.IsSet()) {
        std::vector<Attribute> attributes;
        if (!log.fileName.empty()) {
            attributes.push_back({"file", log.fileName});
        }
        if (log.timestamps) {
            attributes.push_back({"timestamps", "yes"});
        }
        if (log.onConnect) {
            attributes.push_back({"onconnect", "yes"});
        }
        if (!log.pattern.empty()) {
            attributes.push_back({"pattern", log.pattern});
        }
        w.Empty(2, "log", attributes);
    }
    if (session.Colors16()) {
        w.Empty(2, "Colors16", {{"value", "yes"}});
    }
    if (const std::int32_t lines = session.ScrollbackLines(); lines != kDefaultScrollbackLines) {
        const std::string value = std::to_string(lines);
        w.Empty(2, "ScrollbackLines", {{"value", value}});
    }
    const std::string letters = session.WalkLetters();
    w.Empty(2, "WalkLetters",
            {{"value", letters}, {"enabled", ToolBox::YesNo(session.WalkLettersEnabled())}});
    if (const auto echo = session.EchoColor()) {
        char rgb[8];
        std::snprintf(rgb, sizeof rgb, "#%02X%02X%02X", *echo & 0xFF, (*echo >> 8) & 0xFF,
                      (*echo >> 16) & 0xFF);
        w.Empty(2, "EchoColor", {{"value", rgb}});
    }
    w.Close(1, "options");
}

std::string ErrnoText(const std::string& what, const std::string& path) {
    return what + " '" + path + "': " + std::strerror(errno);
}

struct SaveTarget {
    std::string path;            // the file that is replaced: the end of any symbolic links
    std::optional<mode_t> mode;  // its permission bits when it exists
};

// A session file may be a symbolic link (to a synchronised folder, say): the save replaces the
// file the link names and leaves the link as it is. Only a regular file is ever replaced; a
// device or FIFO under the session's name is refused rather than swapped for a file.
SaveTarget ResolveSaveTarget(const std::string& path) {
    namespace fs = std::filesystem;
    fs::path target = path;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0) {
            if (errno == ENOENT) {
                return {target.string(), std::nullopt};
            }
            throw std::runtime_error(ErrnoText("Cannot save to the file", path));
        }
        if (S_ISREG(st.st_mode)) {
            return {target.string(), st.st_mode & 07777};
        }
        if (!S_ISLNK(st.st_mode)) {
            throw std::runtime_error("Cannot save to the file '" + path +
                                     "': it is not a regular file.");
        }
        // The kernel's own limit on links followed in one path (ELOOP past 40).
        if (hops == 40) {
            errno = ELOOP;
            throw std::runtime_error(ErrnoText("Cannot save to the file", path));
        }
        std::error_code error;
        const fs::path link = fs::read_symlink(target, error);
        if (error) {
            throw std::runtime_error("Cannot save to the file '" + path + "': " + error.message());
        }
        target = link.is_absolute() ? link : target.parent_path() / link;
    }
}

// Writes through a temporary file in the same folder that is renamed over the target only when
// every byte has reached the disk, so an interrupted save never leaves half a file behind.
void WriteFileAtomically(const std::string& name, std::string_view bytes) {
    static std::atomic<unsigned> counter{0};
    const SaveTarget target = ResolveSaveTarget(name);
    const std::string& path = target.path;
    // A file that is replaced keeps its permissions (a session file may hold passwords): the
    // temporary file starts private and takes the old mode before any byte is written.
    const mode_t createMode = target.mode ? 0600 : 0666;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
        if (fd < 0 && errno != EEXIST) {
            throw std::runtime_error(ErrnoText("Cannot create the file", path));
        }
    }
    if (fd < 0) {
        throw std::runtime_error(ErrnoText("Cannot create the file", path));
    }
    if (target.mode && ::fchmod(fd, *target.mode) != 0) {
        const std::string message = ErrnoText("Cannot keep the permissions of the file", path);
        ::close(fd);
        ::unlink(temp.c_str());
        throw std::runtime_error(message);
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            const std::string message = ErrnoText("Cannot write the file", path);
            ::close(fd);
            ::unlink(temp.c_str());
            throw std::runtime_error(message);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const std::string message = ErrnoText("Cannot write the file", path);
        ::unlink(temp.c_str());
        throw std::runtime_error(message);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const std::string message = ErrnoText("Cannot replace the file", path);
        ::unlink(temp.c_str());
        throw std::runtime_error(message);
    }
}

}  // namespace

std::string SessionFileWriter::BuildText(const SessionFileSource& session) {
    Writer w;
    w.text.reserve(64 * 1024);
    w.text += kDeclaration;
    w.text += "\r\n";
    w.Open(0, "savefile");
    for (int i = 0; i < 3; ++i) {
        WriteRules(w, kRuleSections[i], kRuleElements[i], session.Rules(kRuleKinds[i]));
    }
    WriteModules(w, session.Modules());
    WriteKeyBindings(w, session.KeyBindings());
    WriteTimers(w, session.Timers());
    WritePalette(w, session);
    WriteAppearance(w, session);
    WriteOptions(w, session);
    w.Close(0, "savefile");
    return std::move(w.text);
}

bool SessionFileWriter::Save(const std::string& fileName, const SessionFileSource& session) {
    try {
        WriteFileAtomically(fileName, BuildText(session));
    } catch (const std::exception& e) {
        throw Error(kErrSessionFileWrite, sessionfile::Describe(e), kSessionFileErrorSource);
    }
    return true;
}

}  // namespace kestrune
