/*
 * Fills in the accessible description of widgets that have none. A filter on the application
 * object sees widgets as they are shown and takes the text from the tool tip or, failing that,
 * from the widget's class through describedByKind. Nothing is stored besides the widget's own
 * properties, so describedByKind can also be called on its own.
 */
#include "app/dialogs/ControlDescriptions.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>

namespace kestrune {

namespace {

class DescriptionFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        // An application-wide filter also sees events of objects that are not widgets; the
        // isWidgetType test makes the cast below valid.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->accessibleDescription().isEmpty()) {
                const QString tip = w->toolTip();
                w->setAccessibleDescription(tip.isEmpty() ? describedByKind(w) : tip);
            }
            // A screen reader lands on a tab bar's current tab, described by its tool tip.
            if (auto* tabs = qobject_cast<QTabBar*>(w)) {
                // Runs at each show, so tabs added while the bar was hidden get a text too.
                for (int i = 0; i < tabs->count(); ++i) {
                    if (tabs->tabToolTip(i).isEmpty()) {
                        tabs->setTabToolTip(i, describedByKind(w));
                    }
                }
            }
        }
        // The event is only observed; returning true would keep it from the widget.
        return false;
    }
};

}  // namespace

QString describedByKind(const QWidget* w) {
    // QWidget's default policy is NoFocus, so plain labels and containers end here with an empty
    // text.
    if (w->focusPolicy() == Qt::NoFocus) {
        return {};
    }
    if (qobject_cast<const QCheckBox*>(w)) {
        return QStringLiteral("Check box: Space turns it on or off");
    }
    if (qobject_cast<const QRadioButton*>(w)) {
        return QStringLiteral("One of a group: the arrow keys choose another");
    }
    // Has to come after check boxes and radio buttons: both derive from QAbstractButton and would
    // otherwise be described as plain push buttons.
    if (qobject_cast<const QAbstractButton*>(w)) {
        return QStringLiteral("Button: Space presses it");
    }
    if (qobject_cast<const QComboBox*>(w)) {
        return qobject_cast<const QComboBox*>(w)->isEditable()
                   ? QStringLiteral("Type a value, or Up and Down choose one of the list")
                   : QStringLiteral("Up and Down choose one of the list");
    }
    if (qobject_cast<const QAbstractSpinBox*>(w)) {
        return QStringLiteral("Type a number, or Up and Down change it");
    }
    if (qobject_cast<const QLineEdit*>(w)) {
        return QStringLiteral("Type the value; Tab moves on");
    }
    if (qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w)) {
        return QStringLiteral("Type the text; Enter starts a new line, Tab moves on");
    }
    if (qobject_cast<const QKeySequenceEdit*>(w)) {
        return QStringLiteral("Press the keys to bind");
    }
    if (qobject_cast<const QAbstractItemView*>(w)) {
        return QStringLiteral("List: Up and Down move through the entries");
    }
    if (qobject_cast<const QTabBar*>(w)) {
        return QStringLiteral("Pages: Left and Right switch between them");
    }
    if (qobject_cast<const QAbstractSlider*>(w)) {
        return QStringLiteral("Left and Right change the value");
    }
    return QStringLiteral("Tab moves on");
}

void installControlDescriptions() {
    // The static's initializer runs once per process, so repeated calls do not stack filters. The
    // application object must already exist, and as the filter's parent it also deletes it.
    static const bool installed = [] {
        qApp->installEventFilter(new DescriptionFilter(qApp));
        return true;
    }();
    (void)installed;
}

}  // namespace kestrune
