/*
 * Writes the lines a terminal shows to a log file, as plain text or as HTML. Open prepares the
 * file, continuing an existing log or writing the head of a new HTML document. After that
 * WriteLine turns a finished line into text with Format and collects it in memory, Flush hands the
 * collected text to Put, and Close adds the cursor's line and the closing tags. Put is the one
 * place that writes: when it fails it stores the reason and closes the file, and a negative
 * descriptor makes later calls return false.
 */
#include "core/session/SessionLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/text/Utf.h"
#include "core/terminal/Style.h"
#include "core/terminal/Terminal.h"

namespace kestrune {

namespace {

// Every line is a <div> of its own, closed as it is written, and HTML lets a document end
// without </body> and </html>: so the file is a valid document after each line, also when the
// program ends without stopping the log. A <pre> around the lines would leave an element open.
constexpr std::string_view kHtmlEnd = "</body></html>\n";

// localtime_r fills a local structure, so the result does not depend on the static buffer that
// localtime shares between callers.
std::tm SystemLocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

std::string Reason(int error) {
    return std::strerror(error);
}

// Palette entries are 0x00BBGGRR; HTML wants RR GG BB.
std::uint32_t PaletteRgb(std::uint32_t bgr) {
    // Swaps the outer two bytes and leaves green in place: pure red is 0x0000FF in the palette and
    // becomes 0xFF0000.
    return ((bgr & 0xFFu) << 16) | (bgr & 0xFF00u) | ((bgr >> 16) & 0xFFu);
}

// One style colour as the terminal view paints it: 0-15 from the terminal's palette, bold
// brightening a foreground 0-7; the xterm palette and 24-bit colours as they are.
std::uint32_t ShownRgb(const Terminal& terminal, std::uint32_t color, bool brighten) {
    if (!Style::IsTrueColor(color) && color < 16) {
        // Colour 1 in bold becomes 9, while 9 in bold stays 9 because it is already in the bright
        // half.
        const std::uint32_t index = brighten && color < 8 ? color + 8 : color;
        return PaletteRgb(terminal.Color(static_cast<std::int32_t>(index)));
    }
    // These colours already have red in the high byte, so they skip PaletteRgb. The mask drops
    // whatever the top byte carries beside the 24 colour bits.
    return Style::IsTrueColor(color) ? color & 0xFFFFFFu : XtermColor(color);
}

struct Colors {
    std::uint32_t fg;
    std::uint32_t bg;
};

// The order matters: bold brightens the style's own foreground, reverse then swaps the pair, and
// faint comes last so that it dims the colour the text ends up with towards the background it ends
// up on.
Colors ShownColors(const Terminal& terminal, const Style& style) {
    Colors c{ShownRgb(terminal, style.fg, (style.flags & Style::kBold) != 0),
             ShownRgb(terminal, style.bg, false)};
    if ((style.flags & Style::kReverse) != 0) {
        std::swap(c.fg, c.bg);
    }
    if ((style.flags & Style::kFaint) != 0) {
        std::uint32_t mixed = 0;
        // Averages red, green and blue separately, rounding down. White on black gives (255 + 0) /
        // 2 = 127 for each, so the text becomes 0x7F7F7F.
        for (int shift = 0; shift <= 16; shift += 8) {
            const std::uint32_t a = (c.fg >> shift) & 0xFFu;
            const std::uint32_t b = (c.bg >> shift) & 0xFFu;
            mixed |= ((a + b) / 2) << shift;
        }
        c.fg = mixed;
    }
    return c;
}

std::string Hex(std::uint32_t rgb) {
    // Eight bytes hold the "#", six digits and the terminating zero. The mask below guarantees
    // that there are never more than six digits.
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", rgb & 0xFFFFFFu);
    return text;
}

Colors PageColors(const Terminal& terminal) {
    return ShownColors(terminal, Style::FromAttribute(terminal.DefaultColor));
}

void AppendEscaped(std::string& out, char32_t c) {
    switch (c) {
        case U'&':
            out += "&amp;";
            break;
        case U'<':
            out += "&lt;";
            break;
        case U'>':
            out += "&gt;";
            break;
        case U'"':
            out += "&quot;";
            break;
        default:
            text::AppendUtf8(out, c);
    }
}

void AppendEscaped(std::string& out, std::string_view bytes) {
    for (const char c : bytes) {
        AppendEscaped(out, static_cast<char32_t>(static_cast<unsigned char>(c)));
    }
}

std::string SpanStyle(const Terminal& terminal, const Style& style, const Colors& page) {
    const Colors c = ShownColors(terminal, style);
    std::string css = "color:" + Hex(c.fg);
    // The background is left out where it equals the page's, since the body rule already paints
    // it.
    if (c.bg != page.bg) {
        css += ";background:" + Hex(c.bg);
    }
    if ((style.flags & Style::kItalic) != 0) {
        css += ";font-style:italic";
    }
    const bool underline = (style.flags & Style::kUnderline) != 0;
    const bool strike = (style.flags & Style::kStrike) != 0;
    // Both decorations must share one property, because a second text-decoration declaration would
    // replace the first. With both set the value is "underline line-through".
    if (underline || strike) {
        css += std::string(";text-decoration:") + (underline ? "underline" : "") +
               (underline && strike ? " " : "") + (strike ? "line-through" : "");
    }
    return css;
}

// The ring lines of one line as shown: `last` and the lines before it the terminal wrapped onto
// it, oldest first, never more than the ring holds.
std::vector<std::int32_t> LineParts(const Terminal& terminal, std::int32_t last) {
    std::vector<std::int32_t> parts{last};
    const std::int32_t ring = terminal.RingLines();
    std::int32_t line = last;
    for (std::int32_t n = 1; n < ring; ++n) {
        const std::int32_t previous = line == 0 ? ring - 1 : line - 1;
        if (!terminal.Line(previous).wrapped) {
            break;
        }
        parts.push_back(previous);
        line = previous;
    }
    std::reverse(parts.begin(), parts.end());
    return parts;
}

}  // namespace

SessionLog::SessionLog(std::string fileName, bool html, bool timestamps, LocalTime clock)
    : fileName_(std::move(fileName)),
      html_(html),
      timestamps_(timestamps),
      clock_(clock ? std::move(clock) : LocalTime(SystemLocalTime)) {}

// Only closes the descriptor. Lines still in pending_ are not written here, so Flush or Close has
// to come first.
SessionLog::~SessionLog() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool SessionLog::IsHtmlName(std::string_view fileName) {
    constexpr std::string_view kSuffix = ".html";
    if (fileName.size() < kSuffix.size()) {
        return false;
    }
    // Compares the last five characters and lowers only ASCII letters, independent of the locale,
    // so "LOG.HTML" counts as HTML too.
    const std::string_view tail = fileName.substr(fileName.size() - kSuffix.size());
    return std::equal(tail.begin(), tail.end(), kSuffix.begin(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
}

std::string SessionLog::ExpandPattern(std::string_view pattern, std::string_view sessionName,
                                      const std::tm& now) {
    std::string name(sessionName.empty() ? "session" : sessionName);
    // A slash in the session name would otherwise name a directory. Slashes in the pattern itself
    // are kept, so a pattern can still choose a folder.
    std::replace(name.begin(), name.end(), '/', '_');
    char date[16];
    char time[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &now);
    std::strftime(time, sizeof time, "%H-%M-%S", &now);
    const std::pair<std::string_view, std::string_view> tokens[] = {
        {kTokenSessionName, name}, {kTokenDate, date}, {kTokenTime, time}};
    std::string out;
    std::size_t at = 0;
    // Goes through the pattern once and never looks at inserted text again, so a session called
    // "%Date%" keeps that name. Anything that is not a token is copied character by character. For
    // a session "a/b", "%SessionName%-%Date%.html" gives "a_b-2026-12-21.html" on that day.
    while (at < pattern.size()) {
        bool matched = false;
        for (const auto& [token, value] : tokens) {
            if (pattern.substr(at, token.size()) == token) {
                out += value;
                at += token.size();
                matched = true;
                break;
            }
        }
        if (!matched) {
            out += pattern[at++];
        }
    }
    return out;
}

std::unique_ptr<SessionLog> SessionLog::Open(const std::string& fileName, bool timestamps,
                                             const Terminal& terminal, std::string& error,
                                             LocalTime clock) {
    std::unique_ptr<SessionLog> log(
        new SessionLog(fileName, IsHtmlName(fileName), timestamps, std::move(clock)));
    // With O_APPEND each write lands at the current end of the file, also after the truncation
    // below has moved that end.
    log->fd_ = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log->fd_ < 0) {
        error = "could not be opened (" + Reason(errno) + ")";
        return nullptr;
    }
    struct stat info {};
    // Only a regular file has a size that tells whether a log is already there. Anything else
    // counts as empty, so an HTML log to it starts with a new head.
    const bool regular = ::fstat(log->fd_, &info) == 0 && S_ISREG(info.st_mode);
    const auto size = regular ? info.st_size : 0;
    if (log->html_ && size > 0) {
        // A log we ended goes on before its closing tags; one ended without them (the program
        // did not stop it) simply goes on.
        const auto endSize = static_cast<off_t>(kHtmlEnd.size());
        std::string tail(kHtmlEnd.size(), '\0');
        // The log's own descriptor is write-only, so reading the tail needs a second one.
        const int reader = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
        if (reader >= 0 && size >= endSize &&
            ::pread(reader, tail.data(), tail.size(), size - endSize) == endSize &&
            tail == kHtmlEnd) {
            // The closing tags are 15 bytes long: in a file of 1000 bytes, bytes 985 to 999 are
            // compared and, if they match, the file is cut to 985 so that new lines follow the
            // last one.
            if (::ftruncate(log->fd_, size - endSize) != 0) {
                // The reason is taken from errno before close can change it. The log's own
                // descriptor is closed by the destructor when the function returns.
                error = "could not be opened (" + Reason(errno) + ")";
                ::close(reader);
                return nullptr;
            }
        }
        if (reader >= 0) {
            ::close(reader);
        }
    } else if (log->html_) {
        const Colors page = PageColors(terminal);
        std::string title;
        const std::size_t slash = fileName.find_last_of('/');
        AppendEscaped(title, slash == std::string::npos
                                 ? std::string_view(fileName)
                                 : std::string_view(fileName).substr(slash + 1));
        // The pre-wrap rule keeps runs of spaces that HTML would otherwise collapse, and the
        // minimum height keeps an empty line visible as a blank row.
        const std::string head =
            "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title +
            "</title>\n<style>\nbody{background:" + Hex(page.bg) + ";color:" + Hex(page.fg) +
            ";font-family:monospace}\ndiv{white-space:pre-wrap;min-height:1.2em}\n"
            ".blink{animation:blink 1s step-end infinite}\n"
            "@keyframes blink{50%{visibility:hidden}}\n</style></head><body>\n";
        // Written directly and not through pending_, so a file that refuses data is reported by
        // Open and not by a later line.
        if (!log->Put(head)) {
            error = "could not be written (" + log->error_ + ")";
            return nullptr;
        }
    }
    return log;
}

// Builds the text of one shown line, joining its wrapped ring lines without a break between them.
// The time stamp is taken when this runs and appears once, before the first part.
std::string SessionLog::Format(const Terminal& terminal, std::int32_t ringLine) const {
    std::string stamp;
    if (timestamps_) {
        const std::tm now = clock_();
        char text[16];
        std::strftime(text, sizeof text, "[%H:%M:%S] ", &now);
        stamp = text;
    }
    std::string out;
    if (!html_) {
        out = stamp;
        for (const std::int32_t part : LineParts(terminal, ringLine)) {
            const ScreenLine& line = terminal.Line(part);
            for (std::int32_t column = 0; column < line.Size(); ++column) {
                const char32_t c = line.At(column).ch;
                // A cell holding 0 has no character and is written as a space, which keeps the
                // text after it in its column.
                text::AppendUtf8(out, c == 0 ? U' ' : c);
            }
        }
        out += '\n';
        return out;
    }
    const Colors page = PageColors(terminal);
    out = "<div>";
    AppendEscaped(out, stamp);
    bool open = false;
    Style current;
    for (const std::int32_t part : LineParts(terminal, ringLine)) {
        const ScreenLine& line = terminal.Line(part);
        for (std::int32_t column = 0; column < line.Size(); ++column) {
            const Cell cell = line.At(column);
            // A new span starts only where the style changes, so a run of equal cells shares one,
            // even across wrapped parts. The open flag is needed for the first cell, whose style
            // may equal the default value of current. A line without cells gives an empty div.
            if (!open || !(cell.style == current)) {
                if (open) {
                    out += "</span>";
                }
                current = cell.style;
                open = true;
                out += "<span";
                // Blinking needs the animation from the page's style sheet, so it is a class and
                // not part of the inline style.
                if ((current.flags & Style::kBlink) != 0) {
                    out += " class=\"blink\"";
                }
                out += " style=\"" + SpanStyle(terminal, current, page) + "\">";
            }
            AppendEscaped(out, cell.ch == 0 ? U' ' : cell.ch);
        }
    }
    if (open) {
        out += "</span>";
    }
    out += "</div>\n";
    return out;
}

bool SessionLog::WriteLine(const Terminal& terminal, std::int32_t ringLine) {
    if (fd_ < 0) {
        return false;
    }
    pending_ += Format(terminal, ringLine);
    // Below 65536 collected bytes this returns true without touching the file, so a write error
    // may first show up in a later Flush.
    return pending_.size() < kMaxPending || Flush();
}

bool SessionLog::Flush() {
    if (pending_.empty()) {
        // With nothing to write, the result tells whether the file is still open.
        return fd_ >= 0;
    }
    const bool ok = Put(pending_);
    // Cleared after a failure as well: Put has closed the file by then, so the text could not be
    // written later.
    pending_.clear();
    return ok;
}

bool SessionLog::Close(const Terminal& terminal) {
    if (fd_ < 0) {
        return false;
    }
    // The cursor's line has not been ended by a line feed, so WriteLine has not been given it yet.
    const std::int32_t cursorLine = terminal.LiveLine(terminal.Cursor().row);
    bool ok = true;
    if (terminal.Line(cursorLine).Size() > 0) {
        ok = WriteLine(terminal, cursorLine);
    }
    if (ok && html_) {
        pending_ += kHtmlEnd;
    }
    ok = ok && Flush();
    // Checked again because a failed write above has already closed the file inside Put.
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    return ok;
}

bool SessionLog::Put(std::string_view bytes) {
    if (fd_ < 0) {
        return false;
    }
    while (!bytes.empty()) {
        // A write may take only part of the data. If 4 of 10 bytes are taken, the loop goes on
        // with the remaining 6, and an interrupted call is simply repeated.
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A result of 0 sets no errno, so it is reported as a full disk. The reason is stored
            // before close, which may overwrite errno.
            error_ = Reason(n < 0 ? errno : ENOSPC);
            ::close(fd_);
            fd_ = -1;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace kestrune
