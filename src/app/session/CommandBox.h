#pragma once

#include <QPlainTextEdit>

#include <functional>
#include <string>
#include <vector>

#include "app/session/CommandHistory.h"
#include "core/commands/WordCompletion.h"

class QLineEdit;

namespace kestrune {

// The command box under the terminal: the player types commands here, Enter sends the whole
// text, Ctrl+Enter starts another line of the same command, Page Up and Page Down walk the
// history, as do Up and Down on the box's first and last line; Shift with Page Up, Page Down,
// Home and End scrolls the output; Tab completes the word before the caret. What a sent command
// does is the session's business: the box hands it over as UTF-8 with CR LF between lines.
class CommandBox : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit CommandBox(QWidget* parent = nullptr);

    // Whether a sent command may enter the history: the terminal's local echo. While the server
    // echoes (a password being typed) nothing is kept.
    std::function<bool()> recordAllowed;
    // Receives the command text followed by CR LF.
    std::function<void(const std::string& command)> send;

    // Shift+Page Up and the like scroll the output: a scroll bar action (QAbstractSlider's).
    std::function<void(int action)> scrollOutput;
    // The texts Tab takes its words from, the newest first (the recent output, the history).
    std::function<std::vector<std::u32string>()> completionTexts;

    const CommandHistory& history() const { return m_history; }
    // The box's text as the session sees it: UTF-8, CR LF between lines.
    std::string commandText() const;

    // While the server echoes (echo is off here) what the player types is a secret such as a
    // password: the box then shows a masked line in its place, which takes the keys, the focus
    // and pasted text, and sends on Enter like the box. Text typed so far moves across each way.
    void setMasked(bool masked);
    bool masked() const;
    QLineEdit* maskedLine() const { return m_masked; }
    // Inserts at the cursor of whichever line is showing.
    void insertCommandText(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showHistoryEntry();
    bool complete();
    bool caretOnEdgeLine(bool first) const;
    void sendText();

    CommandHistory m_history;
    WordCompletion m_completion;
    QLineEdit* m_masked;
    bool m_forwarding = false;
};

}  // namespace kestrune
