#include "app/session/CommandBox.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextCursor>

#include "app/dialogs/DialogServices.h"

namespace kestrune {

namespace {

bool isEnter(const QKeyEvent* e) {
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// Ctrl alone (Shift and Alt up) makes Enter a line break inside the command instead of sending.
bool ctrlAlone(const QKeyEvent* e) {
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    return mods == Qt::ControlModifier;
}

}  // namespace

CommandBox::CommandBox(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("CommandBox"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    // "Fixedsys" 9 pt is a Windows bitmap font; DejaVu Sans Mono stands in for it.
    QFont font(QStringLiteral("DejaVu Sans Mono"), 9);
    font.setStyleHint(QFont::Monospace);
    setFont(font);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    setPalette(pal);
}

std::string CommandBox::commandText() const {
    QString text = toPlainText();
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return toCp1252(text.replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
}

void CommandBox::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_PageUp:
            if (m_history.Older()) {
                showHistoryEntry();
            }
            return;
        case Qt::Key_PageDown:
            if (m_history.Newer()) {
                showHistoryEntry();
            }
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (ctrlAlone(event)) {
                textCursor().insertText(QStringLiteral("\n"));
            } else {
                sendText();
            }
            return;
        default:
            QPlainTextEdit::keyPressEvent(event);
    }
}

void CommandBox::keyReleaseEvent(QKeyEvent* event) {
    // A line break that slipped in after the text was sent (a platform that inserts it on its
    // own after the key-down) must not become the next command.
    if (isEnter(event) && !ctrlAlone(event) && toPlainText() == QStringLiteral("\n")) {
        clear();
    }
    QPlainTextEdit::keyReleaseEvent(event);
}

void CommandBox::showHistoryEntry() {
    setPlainText(
        fromCp1252(m_history.Current()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    moveCursor(QTextCursor::End);
}

void CommandBox::sendText() {
    const std::string text = commandText();
    if (!recordAllowed || recordAllowed()) {
        m_history.Record(text);
    }
    if (send) {
        send(text + "\r\n");
    }
    clear();
    m_history.ResetDepth();
    setFocus();
}

}  // namespace kestrune
