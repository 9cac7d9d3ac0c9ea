#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "RecordingServices.h"
#include "app/dialogs/KeyBindingsDialog.h"
#include "app/dialogs/OptionPages.h"
#include "app/dialogs/OptionsDialog.h"
#include "app/dialogs/RuleOrganizerDialog.h"
#include "app/dialogs/ScriptManagerDialog.h"
#include "app/dialogs/SessionEditTargets.h"
#include "core/commands/CommandHandler.h"
#include "core/commands/KeyBindingCollection.h"
#include "core/session/Session.h"
#include "core/terminal/Terminal.h"

// The editors on a real session: its rule collections, key bindings and terminal.

namespace kestrune {
namespace {

TEST(SessionDialogs, OrganizerOnRealActionsReportsARejectedPattern) {
    test::RecordingServices services;
    Session session;
    ActionCollection& actions = session.CmdHandler().Actions();
    actions.Add("one", "first", "a", false, true, false);
    actions.Add("two", "second", "b\r\nc", false, true, false);
    actions.Add("three", "third", "d", false, true, false);
    CollectionRules rules(actions);
    RuleOrganizerDialog dialog;
    dialog.BindTo(&session, rules);
    EXPECT_EQ(dialog.windowTitle(), "Actions");
    ASSERT_EQ(dialog.m_list->topLevelItemCount(), 4);
    EXPECT_EQ(dialog.m_list->topLevelItem(2)->text(2), "b\\nc");
    EXPECT_EQ(dialog.m_list->topLevelItem(3)->text(3), "    3");

    dialog.m_name->setText("broken");
    dialog.m_pattern->setText("(");
    QTest::mouseClick(dialog.m_updateButton, Qt::LeftButton);
    EXPECT_EQ(services.calls, std::vector<std::string>{test::messageCall(
                                  QMessageBox::Critical, "Syntax error in regexp pattern.")});
    ASSERT_EQ(actions.Count(), 4);
    EXPECT_EQ(actions.Item(3).Name(), "broken");
    EXPECT_EQ(actions.Item(3).Pattern(), "");
    EXPECT_EQ(dialog.m_list->topLevelItem(4)->text(0), "broken");
}

TEST(SessionDialogs, KeyBindingsShowTheCoreNamesOfCapturedKeys) {
    test::RecordingServices services;
    Session session;
    SessionKeyBindings bindings(session.KeyBindings());
    KeyBindingsDialog dialog;
    dialog.BindTo(&session, bindings);
    dialog.show();
    dialog.m_keyCombination->setFocus();
    QTest::keyPress(dialog.m_keyCombination, Qt::Key_Control);
    QTest::keyRelease(dialog.m_keyCombination, Qt::Key_Control);
    EXPECT_EQ(dialog.m_keyCombination->text(), "");
    QTest::keyPress(dialog.m_keyCombination, Qt::Key_F5, Qt::ControlModifier);
    QTest::keyRelease(dialog.m_keyCombination, Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(dialog.m_keyCombination->text(), "Ctrl+F5");
    QTest::mouseClick(dialog.m_updateButton, Qt::LeftButton);
    ASSERT_EQ(session.KeyBindings().Count(), 1);
    EXPECT_EQ(session.KeyBindings().GetIndex(116, 2), 0);
    EXPECT_EQ(dialog.m_list->topLevelItem(0)->text(0), "Ctrl+F5");
}

TEST(SessionDialogs, OptionsRecallTheTerminalsDefaultPaletteAndApplyOnDone) {
    test::RecordingServices services;
    Session session;
    session.Terminal().SetColor(1, 0x123456);
    session.CmdHandler().WalkLetters = "nsew";
    SessionOptions options(session);
    OptionsDialog dialog;
    dialog.BindTo(&session, options);
    QTest::mouseClick(dialog.m_recallDefaultsButton, Qt::LeftButton);
    Terminal fresh;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(session.Terminal().Color(i), fresh.Color(i)) << i;
    dialog.m_walkLetters->selectAll();
    QTest::keyClicks(dialog.m_walkLetters, "nsewud");
    EXPECT_EQ(session.CmdHandler().WalkLetters, "nsewud");
    dialog.m_tabWidth->setValue(3);
    QTest::mouseClick(dialog.m_doneButton, Qt::LeftButton);
    EXPECT_EQ(session.Terminal().TabWidth, 3);
}

TEST(SessionDialogs, ScriptManagerEditsTheSessionsModuleList) {
    test::RecordingServices services;
    Session session;
    session.SetApplicationFolder("/opt/kestrune");
    session.Script().AddModule("map", "%SessionPath%/map.krs", true);
    SessionScripts scripts(session);
    ScriptManagerDialog dialog;
    dialog.BindTo(&session, scripts);
    services.fileAnswers = {"/opt/kestrune/my.scripts/tools.old.krs"};
    QTest::mouseClick(dialog.m_addButton, Qt::LeftButton);
    SessionScriptHost& modules = session.Script();
    ASSERT_EQ(modules.ModuleCount(), 2);
    EXPECT_EQ(modules.Module(1).name, "tools");
    EXPECT_EQ(modules.Module(1).fileName, "%AppPath%/my.scripts/tools.old.krs");

    QTreeWidgetItem* map = dialog.m_list->topLevelItem(0);
    map->setText(0, "cartography");
    map->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(modules.Module(0).name, "cartography");
    EXPECT_FALSE(modules.Module(0).enabled);
    dialog.m_list->setCurrentItem(dialog.m_list->topLevelItem(1));
    QTest::mouseClick(dialog.m_removeButton, Qt::LeftButton);
    ASSERT_EQ(modules.ModuleCount(), 1);
    EXPECT_EQ(modules.Module(0).name, "cartography");
}

// Each page opens its own dialog modally over the session window; the timer closes it.
TEST(SessionDialogs, OptionPagesOpenTheirDialogs) {
    test::RecordingServices services;
    struct Page {
        int page;
        const char* caption;
        bool reapply;
    } pages[] = {{1, "Aliases", false}, {2, "Actions", false},      {3, "Substitutes", false},
                 {4, "Scripts", false}, {5, "Key Bindings", false}, {6, "Options", true}};
    for (const Page& p : pages) {
        Session session;
        QString seen;
        QTimer::singleShot(0, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                seen = modal->windowTitle();
                modal->close();
            }
        });
        EXPECT_EQ(showOptionPage(nullptr, session, p.page), p.reapply) << p.page;
        EXPECT_EQ(seen, p.caption) << p.page;
    }
    Session session;
    EXPECT_FALSE(showOptionPage(nullptr, session, 9));
}

}  // namespace
}  // namespace kestrune
