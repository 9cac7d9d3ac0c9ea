/*
 * Small helpers shared by the dialogs: font-relative sizes, command text conversion and Escape
 * handling. Commands are stored with CR LF, edited with LF and listed on one line.
 */
#include "app/dialogs/DialogWidgets.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include "app/dialogs/DialogServices.h"

namespace kestrune {

namespace {

class EscapeInserter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // ShortcutOverride comes first: accepting it keeps the dialog's Escape from closing it.
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        // The cast holds because insertEscapeOnEscapeKey installs this filter on plain text boxes
        // only.
        static_cast<QPlainTextEdit*>(watched)->insertPlainText(QString(QChar(27)));
        return true;
    }
};

}  // namespace

int twips(const QWidget* widget, int twipValue) {
    // Multiplying first keeps the integer division from losing pixels: 1215 at height 13 gives
    // 15795 / 195 = 81, while dividing first would give 6 * 13 = 78.
    return twipValue * widget->fontMetrics().height() / 195;
}

QString listCommandText(const std::string& command) {
    return QString::fromStdString(command).replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
}

QString editorText(const std::string& command) {
    return QString::fromStdString(command).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

std::string commandFromEditor(const QString& text) {
    QString crlf = text;
    // Existing CRs go first, or a CR LF in the text would turn into CR CR LF.
    crlf.remove(QLatin1Char('\r'));
    crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return crlf.toStdString();
}

void insertEscapeOnEscapeKey(QPlainTextEdit* box) {
    // The box owns the filter, so both are deleted together.
    box->installEventFilter(new EscapeInserter(box));
}

}  // namespace kestrune
