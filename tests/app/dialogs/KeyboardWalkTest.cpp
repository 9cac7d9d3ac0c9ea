// Every dialog with the keyboard alone, as a blind player meets it: Tab goes through every
// control in the order of the layout and back to the first, each control has a name a screen
// reader can say, and Escape (or Enter on the default button) closes the dialog.
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <cstdio>

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RecordingServices.h"
#include "app/dialogs/ConnectionDialog.h"
#include "app/dialogs/KeyBindingsDialog.h"
#include "app/dialogs/OptionsDialog.h"
#include "app/dialogs/RuleOrganizerDialog.h"
#include "app/dialogs/ScriptManagerDialog.h"
#include "app/dialogs/SessionEditTargets.h"
#include "app/dialogs/SpeechOptionsDialog.h"
#include "app/dialogs/TimerOrganizerDialog.h"
#include "app/shell/AboutDialog.h"
#include "core/commands/CommandHandler.h"
#include "core/session/Session.h"

namespace kestrune {
namespace {

QString nameOf(QWidget* w) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// What a screen reader says after the name. A tab bar's own interface has no description: the
// screen reader lands on its current tab, which has.
QString descriptionOf(QWidget* w) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    if (iface != nullptr && iface->role() == QAccessible::PageTabList && iface->focusChild()) {
        iface = iface->focusChild();
    }
    return iface ? iface->text(QAccessible::Description) : QString();
}

std::string describe(QWidget* w) {
    return std::string(w->metaObject()->className()) + " " + w->objectName().toStdString() + " \"" +
           nameOf(w).toStdString() + "\"";
}

// The controls a Tab can land on: shown, enabled, taking the focus from the keyboard.
std::vector<QWidget*> tabbable(QDialog& dialog) {
    std::vector<QWidget*> all;
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        if (w->isVisibleTo(&dialog) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
            w->focusProxy() == nullptr) {
            all.push_back(w);
        }
    }
    return all;
}

// Tab from the control that has the focus on opening until the focus comes back to it.
std::vector<QWidget*> walk() {
    std::vector<QWidget*> seen;
    QWidget* first = QApplication::focusWidget();
    if (first == nullptr) {
        return seen;
    }
    seen.push_back(first);
    for (int i = 0; i < 200; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (now == first || now == nullptr) {
            break;
        }
        seen.push_back(now);
    }
    return seen;
}

struct DialogCase {
    const char* title;
    std::function<std::unique_ptr<QDialog>(Session&)> make;
    bool enterAccepts;  // Enter on the first control presses a default button that closes
    // Where Escape does not close (the editors that apply as they go have no cancelling), the
    // button that does: Tab goes to it and Space presses it.
    const char* closeButton = nullptr;
    // The names Tab visits from the first control, in the order of the layout.
    std::vector<const char*> order = {};
};

class KeyboardWalk : public ::testing::TestWithParam<DialogCase> {};

TEST_P(KeyboardWalk, TabReachesEveryNamedControlAndEscapeCloses) {
    test::RecordingServices services;
    Session session;
    std::unique_ptr<QDialog> dialog = GetParam().make(session);
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));

    const std::vector<QWidget*> seen = walk();
    ASSERT_FALSE(seen.empty()) << "no control has the focus on opening";
    for (QWidget* w : seen) {
        if (qEnvironmentVariableIsSet("KESTRUNE_PRINT_WALK")) {
            std::printf("  %s at %d,%d\n", describe(w).c_str(),
                        w->mapTo(dialog.get(), QPoint()).x(), w->mapTo(dialog.get(), QPoint()).y());
        }
        EXPECT_TRUE(dialog->isAncestorOf(w)) << describe(w);
        EXPECT_FALSE(nameOf(w).trimmed().isEmpty()) << "unnamed: " << describe(w);
        EXPECT_FALSE(descriptionOf(w).trimmed().isEmpty()) << "undescribed: " << describe(w);
    }
    if (!GetParam().order.empty()) {
        std::vector<std::string> names;
        for (QWidget* w : seen) {
            names.push_back(nameOf(w).toStdString());
        }
        EXPECT_EQ(names,
                  std::vector<std::string>(GetParam().order.begin(), GetParam().order.end()));
    }
    for (QWidget* w : tabbable(*dialog)) {
        EXPECT_NE(std::find(seen.begin(), seen.end(), w), seen.end())
            << "Tab never reaches " << describe(w);
    }

    if (const char* button = GetParam().closeButton) {
        for (int i = 0; i < 50 && nameOf(QApplication::focusWidget()) != QLatin1String(button);
             ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    } else {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
    }
    EXPECT_FALSE(dialog->isVisible()) << describe(QApplication::focusWidget());
}

// The dialogs whose first control leaves Enter to the default button (elsewhere Enter belongs to
// a list or a box).
class EnterAccepts : public ::testing::TestWithParam<DialogCase> {};

TEST_P(EnterAccepts, EnterPressesTheDefaultButton) {
    test::RecordingServices services;
    Session session;
    std::unique_ptr<QDialog> dialog = GetParam().make(session);
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

// Targets the dialogs edit, alive as long as the run: a dialog keeps a pointer to its own.
template <typename T, typename... Args>
T& keep(Args&&... args) {
    static std::vector<std::unique_ptr<T>> kept;
    kept.push_back(std::make_unique<T>(std::forward<Args>(args)...));
    return *kept.back();
}

const DialogCase kDialogs[] = {
    {"Connection",
     [](Session& s) {
         auto d = std::make_unique<ConnectionDialog>();
         s.Host = "127.0.0.1";
         d->BindTo(s);
         return std::unique_ptr<QDialog>(std::move(d));
     },
     false,
     nullptr,
     {"Session Name:", "Host:", "Port:", "Use TLS", "Reconnect when the line drops", "auto",
      "Character Name:", "Password:", "Name Prompt:", "Password Prompt:", "Connect", "Cancel"}},
    {"Aliases",
     [](Session& s) {
         auto d = std::make_unique<RuleOrganizerDialog>();
         d->BindTo(&s, keep<CollectionRules>(s.CmdHandler().Aliases()));
         return std::unique_ptr<QDialog>(std::move(d));
     },
     false,
     "Done",
     {"Aliases", "Name:", "Pattern:", "Commands:", "Higher priority", "Case sensitive", "Active",
      "Simple Pattern", "Add", "Lower priority", "Done"}},
    {"KeyBindings",
     [](Session& s) {
         auto d = std::make_unique<KeyBindingsDialog>();
         d->BindTo(&s, keep<SessionKeyBindings>(s.KeyBindings()));
         return std::unique_ptr<QDialog>(std::move(d));
     },
     false, "Done"},
    {"Options",
     [](Session& s) {
         auto d = std::make_unique<OptionsDialog>();
         d->BindTo(&s, keep<SessionOptions>(s));
         return std::unique_ptr<QDialog>(std::move(d));
     },
     false},
    {"OptionsColors",
     [](Session& s) {
         auto d = std::make_unique<OptionsDialog>();
         d->BindTo(&s, keep<SessionOptions>(s));
         d->findChild<QTabWidget*>()->setCurrentIndex(1);
         return std::unique_ptr<QDialog>(std::move(d));
     },
     false},
    {"OptionsMisc",
     [](Session& s) {
         auto d = std::make_unique<OptionsDialog>();
         d->BindTo(&s, keep<SessionOptions>(s));
         d->findChild<QTabWidget*>()->setCurrentIndex(2);
         return std::unique_ptr<QDialog>(std::move(d));
     },
     false},
    {"ScriptManager",
     [](Session& s) {
         auto d = std::make_unique<ScriptManagerDialog>();
         d->BindTo(&s, keep<SessionScripts>(s));
         return std::unique_ptr<QDialog>(std::move(d));
     },
     false,
     nullptr,
     {"Add", "Remove", "Edit", "Move up", "Move down", "Reload", "Done", "Script modules"}},
    {"Timers",
     [](Session& s) {
         auto d = std::make_unique<TimerOrganizerDialog>();
         d->BindTo(s.CmdHandler().Timers());
         return std::unique_ptr<QDialog>(std::move(d));
     },
     false, "Done"},
    {"About", [](Session&) { return std::unique_ptr<QDialog>(std::make_unique<AboutDialog>()); },
     true},
    {"SpeechOptions",
     [](Session&) {
         return std::unique_ptr<QDialog>(std::make_unique<SpeechOptionsDialog>(
             ScreenReaderSettings{}, QStringList{"english", "french"}));
     },
     true,
     nullptr,
     // A combo box is named by its choice; its label "Voice:" comes as its label relation.
     {"Screen reader mode", "Speak new output", "Speech rate:", "Default", "Lines to copy:", "OK",
      "Cancel"}},
};

std::vector<DialogCase> enterAccepting() {
    std::vector<DialogCase> cases;
    std::copy_if(std::begin(kDialogs), std::end(kDialogs), std::back_inserter(cases),
                 [](const DialogCase& c) { return c.enterAccepts; });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Dialogs, KeyboardWalk, ::testing::ValuesIn(kDialogs),
                         [](const auto& test) { return std::string(test.param.title); });
INSTANTIATE_TEST_SUITE_P(Dialogs, EnterAccepts, ::testing::ValuesIn(enterAccepting()),
                         [](const auto& test) { return std::string(test.param.title); });

}  // namespace
}  // namespace kestrune
