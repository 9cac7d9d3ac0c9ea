#pragma once

#include <optional>
#include <string>

namespace kestrune {

class MediaHandler;
class OpenSessionList;

// What scripts reach as "Application": the main window's public members. The desktop program's
// main window implements it; kestrune-cli has a headless one with its single session.
class ApplicationPort {
public:
    virtual ~ApplicationPort() = default;

    virtual OpenSessionList& Sessions() = 0;
    // nullptr where the program has no media service; scripts then get a clear error.
    virtual MediaHandler* Media() = 0;
    // Open a session file in a new session window / a new session from the default file. The
    // desktop program reports its failures itself (a message box); a kestrune::Error thrown here
    // reaches the script as a script error.
    virtual void OpenFile(const std::string& file) = 0;
    virtual void NewSession() = 0;

    // Scripts' MsgBox and InputBox (VBScript's button and answer numbers). A program without a
    // display answers as if OK, or Cancel, had been chosen.
    virtual int MsgBox(const std::string& /*prompt*/, int /*buttons*/,
                       const std::string& /*title*/) {
        return 1;  // vbOK
    }
    virtual std::optional<std::string> InputBox(const std::string& /*prompt*/,
                                                const std::string& /*title*/,
                                                const std::string& /*deflt*/) {
        return std::nullopt;
    }
};

}  // namespace kestrune
