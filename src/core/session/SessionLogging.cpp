// The session's log: what the terminal shows, taken a line at a time as line feeds end them.
#include <cstdlib>

#include "core/session/Session.h"
#include "core/terminal/Terminal.h"

namespace kestrune {

bool Session::StartLog(const std::string& fileName, bool timestamps) {
    if (log_) {
        StopLog();
    }
    std::string error;
    std::unique_ptr<SessionLog> log =
        SessionLog::Open(fileName, timestamps, *terminal_, error, logClock_);
    if (!log) {
        WriteStatus("\r\n#The log " + fileName + " " + error + "; nothing is logged.");
        return false;
    }
    // Shown before the log takes lines, so that the log starts at the beginning of a line.
    WriteStatus("\r\n#Logging to " + fileName + ".");
    log_ = std::move(log);
    return true;
}

void Session::StopLog() {
    if (!log_) {
        return;
    }
    const std::string fileName = log_->FileName();
    const bool ok = log_->Close(*terminal_);
    const std::string error = log_->Error();
    log_.reset();
    WriteStatus(ok ? "\r\n#Logging to " + fileName + " stopped."
                   : "\r\n#The log " + fileName + " could not be written (" + error +
                         "); logging stopped.");
}

void Session::CloseLog() {
    if (log_) {
        log_->Close(*terminal_);
        log_.reset();
    }
}

// Inside the terminal's write: the line goes to the file now, but a failure is only said once
// the write is over, as a status line written from inside it would land in the middle of it.
void Session::LineEnded(std::int32_t ringLine) {
    if (log_ && !logFailed_ && !log_->WriteLine(*terminal_, ringLine)) {
        logFailed_ = true;
    }
}

// After each write to the terminal: its lines go to the file, and a failure is said.
void Session::FlushLog() {
    if (log_ && !logFailed_ && !log_->Flush()) {
        logFailed_ = true;
    }
    if (logFailed_) {
        ReportLogFailure();
    }
}

void Session::ReportLogFailure() {
    logFailed_ = false;
    if (!log_) {
        return;
    }
    const std::string text = "\r\n#The log " + log_->FileName() + " could not be written (" +
                             log_->Error() + "); logging stopped.";
    log_.reset();
    WriteStatus(text);
}

std::string Session::LogFileFromPattern(const std::string& pattern) const {
    std::tm now{};
    if (logClock_) {
        now = logClock_();
    } else {
        const std::time_t t = std::time(nullptr);
        localtime_r(&t, &now);
    }
    std::string name = ExpandPath(SessionLog::ExpandPattern(pattern, sessionName_, now));
    if (!name.empty() && name.front() != '/') {
        std::string folder = SessionFolder();
        if (folder.empty()) {
            const char* home = std::getenv("HOME");
            folder = home != nullptr ? home : "";
        }
        if (!folder.empty()) {
            name = folder + "/" + name;
        }
    }
    return name;
}

void Session::StartLogOnConnect() {
    if (LogChoices.onConnect && !log_ && !LogChoices.pattern.empty()) {
        StartLog(LogFileFromPattern(LogChoices.pattern), LogChoices.timestamps);
    }
}

}  // namespace kestrune
