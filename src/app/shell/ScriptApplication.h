#pragma once

#include <QPointer>

#include "core/scripting/ApplicationPort.h"

namespace kestrune {

class MainWindow;

// "Application" as a session's scripts see it: the main window's sessions, media, OpenFile and
// NewSession, and the dialogs of MsgBox and InputBox. Each session's script host owns one; once
// the main window is gone its members fail with a script error.
class ScriptApplication : public ApplicationPort {
public:
    explicit ScriptApplication(MainWindow& main) : m_main(&main) {}

    OpenSessionList& Sessions() override;
    MediaHandler* Media() override;
    void OpenFile(const std::string& fileName) override;
    void NewSession() override;
    int MsgBox(const std::string& prompt, int buttons, const std::string& title) override;
    std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                        const std::string& deflt) override;

private:
    MainWindow& main();

    QPointer<MainWindow> m_main;
};

}  // namespace kestrune
