#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/persistence/SessionFileModel.h"

namespace kestrune {

class Terminal;

// The log choices a session keeps in its file.
using LogSettings = SessionFileLog;

// A file that takes what a session shows, a line at a time as line feeds end the lines: plain
// UTF-8 text, or HTML with the colours and styles the screen shows when the name ends in
// ".html". The lines of one write to the terminal go to the file together when it ends (Flush),
// so nothing waits in memory for longer than a write and a full disk is found at once.
class SessionLog {
public:
    // Local wall-clock time for the timestamps; the system's clock unless a test gives one.
    using LocalTime = std::function<std::tm()>;

    static constexpr std::string_view kTokenSessionName = "%SessionName%";
    static constexpr std::string_view kTokenDate = "%Date%";  // 2026-12-21
    static constexpr std::string_view kTokenTime = "%Time%";  // 04-05-59

    // Opens fileName for appending (a log of the same name goes on; an HTML log we ended is
    // reopened before its closing tags). Returns nullptr with `error` set when the file cannot
    // be opened or its start cannot be written. The terminal gives the page colours of HTML.
    static std::unique_ptr<SessionLog> Open(const std::string& fileName, bool timestamps,
                                            const Terminal& terminal, std::string& error,
                                            LocalTime clock = {});
    ~SessionLog();
    SessionLog(const SessionLog&) = delete;
    SessionLog& operator=(const SessionLog&) = delete;

    static bool IsHtmlName(std::string_view fileName);
    // A pattern's tokens replaced: the session name (with "/" made "_", "session" when empty),
    // the date and the time.
    static std::string ExpandPattern(std::string_view pattern, std::string_view sessionName,
                                     const std::tm& now);

    // Takes the line a line feed ended at `ringLine`, with the lines wrapped onto it, for the
    // next Flush (or at once, beyond kMaxPending). Returns false when the file refused it:
    // Error() says why and the file is closed.
    bool WriteLine(const Terminal& terminal, std::int32_t ringLine);
    // Writes the lines taken since the last Flush. Returns false when the file refused them.
    bool Flush();
    static constexpr std::size_t kMaxPending = 64 * 1024;
    // Writes the cursor's line when it holds text (a prompt, say) and ends an HTML document.
    // Returns false when the file refused it.
    bool Close(const Terminal& terminal);

    const std::string& FileName() const { return fileName_; }
    const std::string& Error() const { return error_; }
    bool Html() const { return html_; }

private:
    SessionLog(std::string fileName, bool html, bool timestamps, LocalTime clock);
    bool Put(std::string_view bytes);
    std::string Format(const Terminal& terminal, std::int32_t ringLine) const;

    std::string fileName_;
    bool html_;
    bool timestamps_;
    LocalTime clock_;
    int fd_ = -1;
    std::string pending_;  // lines not written yet
    std::string error_;
};

}  // namespace kestrune
