#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "RecordingServices.h"
#include "app/dialogs/KeyBindingsDialog.h"
#include "app/dialogs/SessionEditTargets.h"
#include "core/commands/KeyBindingCollection.h"

namespace kestrune {
namespace {

struct Binding {
    std::int16_t keyCode;
    std::int16_t shift;
    std::string command;
    bool operator==(const Binding&) const = default;
};

class KeyBindingsDialogTest : public ::testing::Test {
protected:
    void open(const std::vector<Binding>& list) {
        for (const Binding& b : list)
            collection.Add(b.keyCode, b.shift, b.command);
        dialog.BindTo(nullptr, bindings);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (int i = 0; i < dialog.m_list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = dialog.m_list->topLevelItem(i);
            out.push_back((row->text(0) + "|" + row->text(1)).toStdString());
        }
        return out;
    }
    void click(int row) {
        const QRect rect = dialog.m_list->visualItemRect(dialog.m_list->topLevelItem(row));
        QTest::mouseClick(dialog.m_list->viewport(), Qt::LeftButton, {}, rect.center());
    }
    void press(Qt::Key key, Qt::KeyboardModifiers mods) {
        dialog.m_keyCombination->setFocus();
        QTest::keyPress(dialog.m_keyCombination, key, mods);
        QTest::keyRelease(dialog.m_keyCombination, key, mods);
    }

    std::vector<Binding> stored() const {
        std::vector<Binding> out;
        for (std::int32_t i = 0; i < bindings.Count(); ++i)
            out.push_back({bindings.KeyCode(i), bindings.Shift(i), bindings.Command(i)});
        return out;
    }

    test::RecordingServices services;
    KeyBindingCollection collection;
    SessionKeyBindings bindings{collection};
    KeyBindingsDialog dialog;
};

TEST_F(KeyBindingsDialogTest, OpensOnTheFirstBindingWithTheNewRowLast) {
    open({{112, 0, "look\r\nscore"}, {65, 2, "kill"}});
    EXPECT_EQ(dialog.windowTitle(), "Key Bindings");
    EXPECT_EQ(rows(), (std::vector<std::string>{"F1|look\\nscore", "Ctrl+A|kill", " < New > |"}));
    EXPECT_EQ(dialog.m_updateButton->text(), "&Update");
    EXPECT_EQ(dialog.m_keyCombination->text(), "F1");
    EXPECT_EQ(dialog.m_commands->toPlainText(), "look\nscore");
    EXPECT_TRUE(dialog.m_deleteButton->isEnabled());
}

TEST_F(KeyBindingsDialogTest, WithoutBindingsOpensInAddMode) {
    open({});
    EXPECT_EQ(rows(), std::vector<std::string>{" < New > |"});
    EXPECT_EQ(dialog.m_updateButton->text(), "&Add");
    EXPECT_FALSE(dialog.m_deleteButton->isEnabled());
}

TEST_F(KeyBindingsDialogTest, CapturesCtrlF5AndIgnoresCtrlAlone) {
    open({});
    press(Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(dialog.m_keyCombination->text(), "");
    press(Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(dialog.m_keyCombination->text(), "Ctrl+F5");
    EXPECT_EQ(dialog.m_editKeyCode, 116);
    EXPECT_EQ(dialog.m_editShift, 2);
    // Alt+D names a combination here instead of pressing "&Done".
    press(Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(dialog.m_keyCombination->text(), "Alt+D");
    EXPECT_TRUE(dialog.isVisible());

    dialog.m_commands->setPlainText("flee");
    QTest::mouseClick(dialog.m_updateButton, Qt::LeftButton);
    EXPECT_EQ(stored(), (std::vector<Binding>{{68, 4, "flee"}}));
}

TEST_F(KeyBindingsDialogTest, AddingAnExistingCombinationReplacesItsCommand) {
    open({{116, 2, "old"}, {65, 0, "a"}});
    click(2);
    press(Qt::Key_F5, Qt::ControlModifier);
    dialog.m_commands->setPlainText("new\nlines");
    QTest::mouseClick(dialog.m_updateButton, Qt::LeftButton);
    EXPECT_EQ(stored(), (std::vector<Binding>{{116, 2, "new\r\nlines"}, {65, 0, "a"}}));
    EXPECT_EQ(rows().size(), 3u);
}

TEST_F(KeyBindingsDialogTest, ChangingACombinationToAnotherBindingsGivesTwoRows) {
    open({{116, 2, "one"}, {65, 0, "two"}});
    click(1);
    press(Qt::Key_F5, Qt::ControlModifier);
    QTest::mouseClick(dialog.m_updateButton, Qt::LeftButton);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Ctrl+F5|one", "Ctrl+F5|two", " < New > |"}));
}

TEST_F(KeyBindingsDialogTest, ClickingAnotherRowAppliesTheEdit) {
    open({{49, 0, "one"}, {50, 0, "two"}});
    dialog.m_commands->setPlainText("changed");
    click(1);
    EXPECT_EQ(stored()[0].command, "changed");
    EXPECT_EQ(dialog.m_commands->toPlainText(), "two");
}

TEST_F(KeyBindingsDialogTest, ClosingInAddModeWithAnEmptyBoxPlaysTheRefusal) {
    open({{49, 0, "one"}});
    click(1);
    dialog.close();
    EXPECT_EQ(services.calls, std::vector<std::string>{"beep 2"});
    EXPECT_EQ(bindings.Count(), 1);
}

TEST_F(KeyBindingsDialogTest, DeletingTheOnlyBindingLeavesTheNewRowInAddMode) {
    open({{49, 0, "one"}});
    dialog.m_commands->setPlainText("pending");
    QTest::mouseClick(dialog.m_deleteButton, Qt::LeftButton);
    EXPECT_EQ(bindings.Count(), 0);
    EXPECT_EQ(rows(), std::vector<std::string>{" < New > |"});
    EXPECT_EQ(dialog.m_updateButton->text(), "&Add");
    EXPECT_TRUE(dialog.m_commands->toPlainText().isEmpty());
}

TEST_F(KeyBindingsDialogTest, EscapeInCommandsInsertsAnEscapeCharacter) {
    open({{49, 0, ""}});
    dialog.m_commands->setFocus();
    QTest::keyClick(dialog.m_commands, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.m_commands->toPlainText(), QString(QChar(27)));
}

}  // namespace
}  // namespace kestrune
