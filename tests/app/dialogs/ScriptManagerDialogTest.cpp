#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "FakeTargets.h"
#include "RecordingServices.h"
#include "app/dialogs/ScriptManagerDialog.h"

namespace kestrune {
namespace {

class ScriptManagerDialogTest : public ::testing::Test {
protected:
    void open(std::vector<ScriptModuleFields> modules) {
        scripts.modules = std::move(modules);
        dialog.BindTo(nullptr, scripts);
        dialog.show();
    }
    std::string rows() const {
        std::string out;
        for (int i = 0; i < dialog.m_list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = dialog.m_list->topLevelItem(i);
            out +=
                (row->text(0) + (row->checkState(0) == Qt::Checked ? "" : "-") + " ").toStdString();
        }
        return out;
    }
    void select(int row) { dialog.m_list->setCurrentItem(dialog.m_list->topLevelItem(row)); }
    void clickEveryButton() {
        for (QPushButton* b : {dialog.m_removeButton, dialog.m_editButton, dialog.m_moveUpButton,
                               dialog.m_moveDownButton})
            QTest::mouseClick(b, Qt::LeftButton);
    }

    test::RecordingServices services;
    test::FakeScripts scripts;
    ScriptManagerDialog dialog;
};

const ScriptModuleFields kTools{"tools", "%AppPath%/scripts/tools.krs", true};
const ScriptModuleFields kMap{"map", "%SessionPath%/map.krs", false};
const ScriptModuleFields kChat{"chat", "/home/p/chat.txt", true};

TEST_F(ScriptManagerDialogTest, ShowsTheModulesWithPathsAndCheckMarks) {
    open({kTools, kMap});
    EXPECT_EQ(dialog.windowTitle(), "Scripts");
    EXPECT_EQ(rows(), "tools map- ");
    EXPECT_EQ(dialog.m_list->topLevelItem(0)->text(1), "%AppPath%/scripts/tools.krs");
    EXPECT_EQ(dialog.m_list->headerItem()->text(0), "Modules");
    EXPECT_EQ(dialog.m_list->headerItem()->text(1), "Path");
}

TEST_F(ScriptManagerDialogTest, AddNamesTheModuleUpToTheFirstDotAndCollapsesThePath) {
    open({kMap});
    services.fileAnswers = {"/opt/kestrune/my.scripts/tools.old.krs"};
    QTest::mouseClick(dialog.m_addButton, Qt::LeftButton);
    EXPECT_EQ(services.calls,
              std::vector<std::string>{"file Open [Kestrune Script (*.krs);;All Files (*)]"});
    ASSERT_EQ(scripts.Count(), 2);
    EXPECT_EQ(scripts.modules[1].name, "tools");
    EXPECT_EQ(scripts.modules[1].fileName, "%AppPath%/my.scripts/tools.old.krs");
    EXPECT_EQ(rows(), "map- tools ");

    // The same name in other letters replaces the module and moves it to the end.
    services.fileAnswers = {"/elsewhere/MAP.krs"};
    QTest::mouseClick(dialog.m_addButton, Qt::LeftButton);
    EXPECT_EQ(rows(), "tools MAP ");
    EXPECT_EQ(scripts.modules[1].fileName, "/elsewhere/MAP.krs");

    QTest::mouseClick(dialog.m_addButton, Qt::LeftButton);  // cancelled
    EXPECT_EQ(scripts.Count(), 2);
}

TEST_F(ScriptManagerDialogTest, ButtonsDoNothingWithoutASelection) {
    open({kTools, kMap});
    clickEveryButton();
    EXPECT_EQ(scripts.order(), "tools map- ");
    EXPECT_EQ(rows(), "tools map- ");
    EXPECT_TRUE(services.calls.empty());
}

TEST_F(ScriptManagerDialogTest, ArrowsMoveRowsWithinTheListAndClosingWritesTheOrder) {
    open({kTools, kMap, kChat});
    select(0);
    QTest::mouseClick(dialog.m_moveUpButton, Qt::LeftButton);
    EXPECT_EQ(rows(), "tools map- chat ");
    QTest::mouseClick(dialog.m_moveDownButton, Qt::LeftButton);
    QTest::mouseClick(dialog.m_moveDownButton, Qt::LeftButton);
    QTest::mouseClick(dialog.m_moveDownButton, Qt::LeftButton);
    EXPECT_EQ(rows(), "map- chat tools ");
    EXPECT_EQ(dialog.m_list->selectedItems().value(0)->text(0), "tools");
    EXPECT_EQ(scripts.order(), "tools map- chat ");  // not touched until the window closes
    dialog.close();
    EXPECT_EQ(scripts.order(), "map- chat tools ");
    EXPECT_EQ(scripts.modules[2].fileName, kTools.fileName);
}

TEST_F(ScriptManagerDialogTest, ReloadTakesTheRowsOrderAndReloadsTheHost) {
    open({kTools, kMap});
    select(1);
    QTest::mouseClick(dialog.m_moveUpButton, Qt::LeftButton);
    QTest::mouseClick(dialog.m_refreshButton, Qt::LeftButton);
    EXPECT_EQ(scripts.reloads, 1);
    EXPECT_EQ(scripts.order(), "map- tools ");
    QTest::mouseClick(dialog.m_closeButton, Qt::LeftButton);
    EXPECT_EQ(scripts.reloads, 2);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ScriptManagerDialogTest, UncheckingDisablesAtOnceAndRemoveDropsTheModule) {
    open({kTools, kMap});
    dialog.m_list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(scripts.order(), "tools- map- ");
    select(1);
    QTest::mouseClick(dialog.m_removeButton, Qt::LeftButton);
    EXPECT_EQ(scripts.order(), "tools- ");
    EXPECT_EQ(rows(), "tools- ");
}

TEST_F(ScriptManagerDialogTest, RenamingTrimsAndBlanksCancel) {
    open({kTools, kMap});
    QTreeWidgetItem* row = dialog.m_list->topLevelItem(0);
    row->setText(0, "  helpers ");
    EXPECT_EQ(scripts.modules[0].name, "helpers");
    EXPECT_EQ(row->text(0), "helpers");
    row->setText(0, "   ");
    EXPECT_EQ(row->text(0), "helpers");
    EXPECT_EQ(scripts.modules[0].name, "helpers");
}

TEST_F(ScriptManagerDialogTest, EditOpensTheRowsOwnFile) {
    open({kTools, kMap});
    select(1);
    QTest::mouseClick(dialog.m_moveUpButton, Qt::LeftButton);
    QTest::mouseClick(dialog.m_editButton, Qt::LeftButton);
    EXPECT_EQ(services.calls, std::vector<std::string>{"open %SessionPath%/map.krs"});
}

TEST_F(ScriptManagerDialogTest, EditWithoutAnAssociationRegistersTheChosenProgramForKrs) {
    open({kTools});
    select(0);
    services.openResult = kNoAssociation;
    services.fileAnswers = {"/usr/bin/my editor"};
    QTest::mouseClick(dialog.m_editButton, Qt::LeftButton);
    const std::vector<std::string> expected = {
        "open /opt/kestrune/scripts/tools.krs", "file Open with [All Files (*)]",
        "register /usr/bin/my editor", "open /opt/kestrune/scripts/tools.krs"};
    EXPECT_EQ(services.calls, expected);
}

TEST_F(ScriptManagerDialogTest, EditWithoutAnAssociationRunsTheProgramForOtherExtensions) {
    open({kChat});
    select(0);
    services.openResult = kNoAssociation;
    services.fileAnswers = {"/usr/bin/vi"};
    QTest::mouseClick(dialog.m_editButton, Qt::LeftButton);
    const std::vector<std::string> expected = {
        "open /home/p/chat.txt", "file Open with [All Files (*)]",
        test::messageCall(QMessageBox::Warning, "Warning. Not a valid script extention."),
        "run /usr/bin/vi /home/p/chat.txt"};
    EXPECT_EQ(services.calls, expected);

    services.calls.clear();
    QTest::mouseClick(dialog.m_editButton, Qt::LeftButton);  // no program chosen
    EXPECT_EQ(services.calls, (std::vector<std::string>{"open /home/p/chat.txt",
                                                        "file Open with [All Files (*)]"}));
    services.calls.clear();
    services.openResult = 2;  // any other failure ends quietly
    QTest::mouseClick(dialog.m_editButton, Qt::LeftButton);
    EXPECT_EQ(services.calls, std::vector<std::string>{"open /home/p/chat.txt"});
}

TEST_F(ScriptManagerDialogTest, MenuOffersTheScriptEntries) {
    open({});
    QStringList entries;
    for (QAction* action : dialog.m_menu->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(entries, (QStringList{"Add", "Remove", "Edit", "-", "Refresh", "Close"}));
}

}  // namespace
}  // namespace kestrune
