#pragma once

#include <QObject>

class QAction;
class QMenu;

namespace kestrune {

class MainWindow;

// The View menu's screen-reader part: the mode and spoken output (both stored per user), the
// speech options, and the keys that read the output line by line from wherever the focus is in
// the active session (the command box included):
//   Alt+Up previous line, Alt+Right current line, Alt+Down next line, Alt+End newest line,
//   Alt+Left stop speech, Alt+C copy the last lines.
// None of these is taken by the command box (Page Up/Down, Enter, Ctrl+Enter) or the menus.
class ScreenReaderMenu : public QObject {
    Q_OBJECT

public:
    ScreenReaderMenu(QMenu* view, MainWindow* window);

    QAction* modeAction() const { return m_mode; }
    QAction* speakOutputAction() const { return m_speakOutput; }

private:
    void showOptions();
    void followSettings();

    MainWindow* m_window;
    QAction* m_mode;
    QAction* m_speakOutput;
};

}  // namespace kestrune
