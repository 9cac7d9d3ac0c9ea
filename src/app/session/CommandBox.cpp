#include "app/session/CommandBox.h"

#include <QAbstractSlider>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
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

CommandBox::CommandBox(QWidget* parent) : QPlainTextEdit(parent), m_masked(new QLineEdit(this)) {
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

    m_masked->setObjectName(QStringLiteral("MaskedCommand"));
    m_masked->setEchoMode(QLineEdit::Password);
    m_masked->setFrame(false);
    m_masked->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_masked->setFont(font);
    m_masked->setPalette(pal);
    m_masked->hide();
    // Enter sends from the masked line as from the box (a line's returnPressed would leave the
    // key to travel on up to the box and send a second time).
    m_masked->installEventFilter(this);
}

bool CommandBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_masked && event->type() == QEvent::KeyPress &&
        isEnter(static_cast<QKeyEvent*>(event))) {
        sendText();
        return true;
    }
    return QPlainTextEdit::eventFilter(watched, event);
}

bool CommandBox::masked() const {
    return !m_masked->isHidden();
}

void CommandBox::setMasked(bool on) {
    if (on == masked()) {
        return;
    }
    // The window's focus widget, not the application's: an inactive window keeps its own, and
    // a focus left on the hidden line would swallow every key.
    const QWidget* focus = window()->focusWidget();
    const bool focused = focus == this || focus == m_masked;
    if (on) {
        m_masked->setText(toPlainText().replace(QLatin1Char('\n'), QLatin1Char(' ')));
        clear();
        m_masked->setGeometry(rect());
        m_masked->show();
        m_masked->raise();
        setFocusProxy(m_masked);
        if (focused) {
            m_masked->setFocus();
        }
    } else {
        setFocusProxy(nullptr);
        setPlainText(m_masked->text());
        moveCursor(QTextCursor::End);
        m_masked->clear();
        m_masked->hide();
        if (focused) {
            setFocus();
        }
    }
}

void CommandBox::insertCommandText(const QString& text) {
    if (masked()) {
        m_masked->insert(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    } else {
        insertPlainText(text);
    }
}

void CommandBox::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    m_masked->setGeometry(rect());
}

void CommandBox::changeEvent(QEvent* event) {
    // The masked line wears the box's colours and font, which the session file sets.
    if (event->type() == QEvent::PaletteChange) {
        m_masked->setPalette(palette());
    } else if (event->type() == QEvent::FontChange) {
        m_masked->setFont(font());
    }
    QPlainTextEdit::changeEvent(event);
}

std::string CommandBox::commandText() const {
    if (masked()) {
        return m_masked->text().toStdString();
    }
    QString text = toPlainText();
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return (text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"))).toStdString();
}

bool CommandBox::event(QEvent* event) {
    // Tab completes here rather than moving the focus on (which the widget does before any key
    // handler sees the key).
    if (event->type() == QEvent::KeyPress && !masked()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) {
            complete();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

bool CommandBox::complete() {
    if (!completionTexts) {
        return false;
    }
    const QString text = toPlainText();
    // The caret as a count of characters, not of UTF-16 units.
    const int caret = textCursor().position();
    const std::size_t at = text.left(caret).toStdU32String().size();
    const auto edit = m_completion.Tab(text.toStdU32String(), at, completionTexts);
    if (!edit) {
        return false;
    }
    const QString shown = QString::fromStdU32String(edit->text);
    setPlainText(shown);
    QTextCursor cursor = textCursor();
    cursor.setPosition(
        static_cast<int>(QString::fromStdU32String(edit->text.substr(0, edit->caret)).size()));
    setTextCursor(cursor);
    return true;
}

bool CommandBox::caretOnEdgeLine(bool first) const {
    QTextCursor cursor = textCursor();
    return !cursor.movePosition(first ? QTextCursor::Up : QTextCursor::Down);
}

void CommandBox::keyPressEvent(QKeyEvent* event) {
    m_completion.End();
    if (masked()) {
        // Keys sent to the box itself still land on the line that hides them; one the line
        // leaves alone comes back up to its parent, here, and stops.
        if (!m_forwarding) {
            m_forwarding = true;
            QCoreApplication::sendEvent(m_masked, event);
            m_forwarding = false;
        }
        return;
    }
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier && scrollOutput) {
        switch (event->key()) {
            case Qt::Key_PageUp:
                scrollOutput(QAbstractSlider::SliderPageStepSub);
                return;
            case Qt::Key_PageDown:
                scrollOutput(QAbstractSlider::SliderPageStepAdd);
                return;
            case Qt::Key_Home:
                scrollOutput(QAbstractSlider::SliderToMinimum);
                return;
            case Qt::Key_End:
                scrollOutput(QAbstractSlider::SliderToMaximum);
                return;
            default:
                break;
        }
    }
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    switch (event->key()) {
        case Qt::Key_Up:
            if (plain && caretOnEdgeLine(true)) {
                if (m_history.Older()) {
                    showHistoryEntry();
                }
                return;
            }
            QPlainTextEdit::keyPressEvent(event);
            return;
        case Qt::Key_Down:
            if (plain && caretOnEdgeLine(false)) {
                if (m_history.Newer()) {
                    showHistoryEntry();
                }
                return;
            }
            QPlainTextEdit::keyPressEvent(event);
            return;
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
    setPlainText(QString::fromStdString(m_history.Current())
                     .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    moveCursor(QTextCursor::End);
}

void CommandBox::sendText() {
    const std::string text = commandText();
    if (!masked() && (!recordAllowed || recordAllowed())) {
        m_history.Record(text);
    }
    if (send) {
        send(text + "\r\n");
    }
    clear();
    m_masked->clear();
    m_history.ResetDepth();
    setFocus();  // through the focus proxy to the masked line while it shows
}

}  // namespace kestrune
