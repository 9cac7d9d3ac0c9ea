/*
 * Tests the rule organizer with real clicks and keys on real rule collections, comparing what the
 * list shows with what is stored. open() fills a collection through CollectionRules, binds the
 * dialog and waits for its window; rows() then reads the display, while rule() and names() read
 * the collection. Rule positions start at zero, but the list's last column shows position plus
 * one, because the new-rule row takes number 0. Edits are written by the Add or Update button, by
 * moving to another row and by closing, but not by deleting.
 */
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "RecordingServices.h"
#include "app/dialogs/RuleOrganizerDialog.h"
#include "app/dialogs/SessionEditTargets.h"
#include "core/commands/ActionCollection.h"
#include "core/commands/AliasCollection.h"
#include "core/commands/SubstituteCollection.h"

namespace kestrune {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// The organizer on a real rule collection (the aliases unless a test opens another kind).
class RuleOrganizerDialogTest : public ::testing::Test {
protected:
    // The rules go in before BindTo so that the list is built from a full collection. Without a
    // kind, the aliases are used.
    void open(const std::vector<RuleFields>& rules, ICollection* kind = nullptr) {
        target = kind ? kind : &aliases;
        collection = std::make_unique<CollectionRules>(*target);
        for (const RuleFields& r : rules)
            collection->Add(r);
        dialog.BindTo(nullptr, *collection);
        dialog.show();
        dialog.activateWindow();
        // Focus changes and typed keys depend on an active window, so the tests must not go on
        // before it is one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    // Reads the four columns from top to bottom as displayed, so the result follows the current
    // sort order.
    Rows rows() const {
        Rows out;
        for (int i = 0; i < dialog.m_list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = dialog.m_list->topLevelItem(i);
            out.push_back({row->text(0).toStdString(), row->text(1).toStdString(),
                           row->text(2).toStdString(), row->text(3).toStdString()});
        }
        return out;
    }
    RuleFields rule(std::int32_t position) const { return collection->Item(position); }
    // Joins the names in stored order, such as "acb", whatever the list's sorting.
    std::string names() const {
        std::string out;
        for (std::int32_t i = 0; i < collection->Count(); ++i)
            out += rule(i).name;
        return out;
    }
    // Finds the row by rule position, which need not equal its place in a sorted list, and clicks
    // its centre. The rectangle is in viewport coordinates, so the click goes to the viewport.
    void click(std::int32_t position) {
        QTreeWidgetItem* row = dialog.rowForPosition(position);
        ASSERT_NE(row, nullptr);
        const QRect rect = dialog.m_list->visualItemRect(row);
        QTest::mouseClick(dialog.m_list->viewport(), Qt::LeftButton, {}, rect.center());
    }
    void clickHeader(int column) {
        QHeaderView* header = dialog.m_list->header();
        // Five pixels in from the section's left edge, which keeps the click within the wanted
        // column.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, 5));
    }
    // Needs a selected row: on an empty selection value(0) is a null pointer.
    std::string selectedPriority() const {
        return dialog.m_list->selectedItems().value(0)->text(3).toStdString();
    }

    test::RecordingServices services;
    AliasCollection aliases;
    ActionCollection actions;
    ICollection* target = nullptr;
    // Made in open(), once the kind is known. The collections stand above it and the dialog below,
    // so the dialog goes first at teardown.
    std::unique_ptr<CollectionRules> collection;
    RuleOrganizerDialog dialog;
};

// The default "p" and "c" reappear in the expected rows; a test spells out a pattern or command
// only when it matters.
RuleFields makeRule(const char* name, const char* pattern = "p", const char* command = "c") {
    RuleFields r;
    r.name = name;
    r.pattern = pattern;
    r.command = command;
    return r;
}

TEST_F(RuleOrganizerDialogTest, OpensOnActionsWithTheNewRuleRowSelectedInAddMode) {
    open({makeRule("hungry", "You are hungry", "eat bread\r\ndrink"), makeRule("b"), makeRule("c")},
         &actions);
    EXPECT_EQ(dialog.windowTitle(), "Actions");
    // A line break in a command is shown as a backslash and an 'n', which keeps the rule on one
    // row.
    const Rows expected = {{" < New > ", "", "", "    0"},
                           {"hungry", "You are hungry", "eat bread\\ndrink", "    1"},
                           {"b", "p", "c", "    2"},
                           {"c", "p", "c", "    3"}};
    EXPECT_EQ(rows(), expected);
    // The new-rule row stands for no stored rule, hence -1; Delete is disabled there for the same
    // reason.
    EXPECT_EQ(dialog.CurrentIndex(), -1);
    EXPECT_EQ(dialog.m_updateButton->text(), "&Add");
    EXPECT_FALSE(dialog.m_deleteButton->isEnabled());
    EXPECT_TRUE(dialog.m_active->isChecked());
    EXPECT_TRUE(dialog.m_simpleSyntax->isChecked());
    EXPECT_FALSE(dialog.m_caseSensitive->isChecked());

    click(0);
    EXPECT_EQ(dialog.m_updateButton->text(), "&Update");
    // One command has three forms: "\r\n" when stored, a visible "\n" in the list and a plain line
    // feed in the edit box.
    EXPECT_EQ(dialog.m_commands->toPlainText(), "eat bread\ndrink");
    EXPECT_TRUE(dialog.m_deleteButton->isEnabled());
}

TEST_F(RuleOrganizerDialogTest, CaptionFollowsTheCollectionKind) {
    SubstituteCollection substitutes;
    for (auto [kind, caption] : {std::pair<ICollection*, const char*>{&substitutes, "Substitutes"},
                                 std::pair<ICollection*, const char*>{&aliases, "Aliases"}}) {
        // This dialog is bound but not shown, so the caption must come from BindTo alone.
        RuleOrganizerDialog d;
        CollectionRules c(*kind);
        d.BindTo(nullptr, c);
        EXPECT_EQ(d.windowTitle(), caption);
    }
}

TEST_F(RuleOrganizerDialogTest, LeavingThePatternBoxFillsAnEmptyName) {
    open({});
    dialog.m_pattern->setFocus();
    QTest::keyClicks(dialog.m_pattern, "^k (.*)");
    // Moving the focus away from the pattern box is what copies the pattern into the empty name.
    dialog.m_commands->setFocus();
    EXPECT_EQ(dialog.m_name->text(), "^k (.*)");
    dialog.m_name->setText("kill");
    // A second visit to the pattern box shows that a name already given is kept.
    dialog.m_pattern->setFocus();
    dialog.m_commands->setFocus();
    EXPECT_EQ(dialog.m_name->text(), "kill");
}

TEST_F(RuleOrganizerDialogTest, AddAppendsAndEmptyFieldsAreRefused) {
    open({makeRule("one")});
    // With the form untouched, Add does nothing and makes no sound.
    QTest::mouseClick(dialog.m_updateButton, Qt::LeftButton);
    EXPECT_TRUE(services.calls.empty());
    // Blanks alone do not count as a name, but this time the refusal beeps. The count below covers
    // both clicks.
    dialog.m_name->setText("   ");
    QTest::mouseClick(dialog.m_updateButton, Qt::LeftButton);
    EXPECT_EQ(services.calls, std::vector<std::string>{"beep 2"});
    EXPECT_EQ(collection->Count(), 1);

    // The blanks around the name are trimmed before it is stored, giving "two".
    dialog.m_name->setText("  two ");
    dialog.m_pattern->setText("^t$");
    dialog.m_commands->setPlainText("say a\nsay b");
    QTest::mouseClick(dialog.m_updateButton, Qt::LeftButton);
    ASSERT_EQ(collection->Count(), 2);
    EXPECT_EQ(rule(1).name, "two");
    // The edit box's line feed is stored as "\r\n".
    EXPECT_EQ(rule(1).command, "say a\r\nsay b");
    EXPECT_TRUE(rule(1).simple);
    EXPECT_EQ(rows().back(), (std::vector<std::string>{"two", "^t$", "say a\\nsay b", "    2"}));
    // Still on the new-rule row, ready for the next one.
    EXPECT_EQ(dialog.m_updateButton->text(), "&Add");
    EXPECT_TRUE(dialog.m_name->text().isEmpty());
}

TEST_F(RuleOrganizerDialogTest, RejectedPatternInAddModeLeavesTheRuleWithAnEmptyPattern) {
    open({});
    dialog.m_name->setText("broken");
    // An unclosed group, which does not compile as a regular expression.
    dialog.m_pattern->setText("(");
    QTest::mouseClick(dialog.m_updateButton, Qt::LeftButton);
    EXPECT_EQ(services.calls, std::vector<std::string>{test::messageCall(
                                  QMessageBox::Critical, "Syntax error in regexp pattern.")});
    // The rule is added before its pattern is accepted, so the failure leaves one rule with a name
    // and no pattern.
    const Rows expected = {{" < New > ", "", "", "    0"}, {"broken", "", "", "    1"}};
    EXPECT_EQ(collection->Count(), 1);
    EXPECT_EQ(rows(), expected);
}

TEST_F(RuleOrganizerDialogTest, RejectedPatternInUpdateModeKeepsOnlyTheFlagsWrittenBeforeIt) {
    open({makeRule("old", "good", "cmd")});
    click(0);
    dialog.m_active->setChecked(false);
    dialog.m_caseSensitive->setChecked(true);
    dialog.m_name->setText("new");
    // An unclosed character class. The two flags are stored before the pattern is tried, the name
    // and command after it, so the failure keeps those at "old" and "cmd".
    dialog.m_pattern->setText("[");
    dialog.m_commands->setPlainText("other");
    QTest::mouseClick(dialog.m_updateButton, Qt::LeftButton);
    ASSERT_EQ(services.calls.size(), 1u);
    const RuleFields r = rule(0);
    EXPECT_FALSE(r.enabled);
    EXPECT_TRUE(r.caseSensitive);
    EXPECT_EQ(r.name, "old");
    EXPECT_EQ(r.pattern, "good");
    EXPECT_EQ(r.command, "cmd");
    // The fields are rebuilt from the collection: the stored pattern shows again.
    EXPECT_EQ(dialog.m_pattern->text(), "good");
}

TEST_F(RuleOrganizerDialogTest, PriorityButtonsSwapNeighboursAndKeepTheRowSelected) {
    open({makeRule("a"), makeRule("b"), makeRule("c")});
    // Four clicks with no neighbour to swap with: both directions on the new-rule row, up on the
    // first rule and down on the last. The order must stay "abc".
    QTest::mouseClick(dialog.m_priorityUpButton, Qt::LeftButton);  // new-rule row
    QTest::mouseClick(dialog.m_priorityDownButton, Qt::LeftButton);
    click(0);
    QTest::mouseClick(dialog.m_priorityUpButton, Qt::LeftButton);  // first rule
    click(2);
    QTest::mouseClick(dialog.m_priorityDownButton, Qt::LeftButton);  // last rule
    EXPECT_EQ(names(), "abc");

    // Rule "c" is still selected from the click on position 2, so it changes places with "b".
    QTest::mouseClick(dialog.m_priorityUpButton, Qt::LeftButton);
    EXPECT_EQ(names(), "acb");
    EXPECT_EQ(selectedPriority(), "    2");
    EXPECT_EQ(dialog.m_list->selectedItems()[0]->text(0), "c");
    // The edit index has to move along with the rule; left at 2, the next update would write the
    // fields of "c" into "b".
    EXPECT_EQ(dialog.m_editIndex, 1);
    const Rows expected = {{" < New > ", "", "", "    0"},
                           {"a", "p", "c", "    1"},
                           {"c", "p", "c", "    2"},
                           {"b", "p", "c", "    3"}};
    EXPECT_EQ(rows(), expected);
}

TEST_F(RuleOrganizerDialogTest, ClickingAnotherRowAppliesTheEditToTheRuleBeingEdited) {
    open({makeRule("a"), makeRule("b")});
    click(0);
    dialog.m_commands->setPlainText("changed");
    // The pending text must be written to rule 0 before rule 1 is loaded into the fields, or it
    // would be lost or end up in the wrong rule.
    click(1);
    EXPECT_EQ(rule(0).command, "changed");
    EXPECT_EQ(rule(1).command, "c");
    EXPECT_EQ(dialog.m_name->text(), "b");
}

TEST_F(RuleOrganizerDialogTest, HeaderClicksSortByTextAndFlipTheCurrentColumn) {
    open({makeRule("b"), makeRule("A"), makeRule("c")});
    // Shortens the shown order to one letter per rule, with '*' for the new-rule row.
    auto firstColumn = [this] {
        std::string names;
        for (const auto& row : rows())
            names += row[0] == " < New > " ? "*" : row[0];
        return names;
    };
    // The first click on the priority column sorts upwards, from 0 to 3; the second flips it,
    // which puts the new-rule row last.
    clickHeader(3);
    EXPECT_EQ(firstColumn(), "*bAc");
    clickHeader(3);
    EXPECT_EQ(firstColumn(), "cAb*");
    clickHeader(0);  // a new sort column keeps the order
    // Still downwards, now by name: c, b, A, then " < New > ", whose leading blank puts it lowest.
    EXPECT_EQ(firstColumn(), "cbA*");

    // In a new dialog the very first click on the name column gives downward order, so that column
    // already counts as the current one. The position is worked out here because clickHeader()
    // uses the fixture's dialog.
    RuleOrganizerDialog fresh;
    fresh.BindTo(nullptr, *collection);
    fresh.show();
    QHeaderView* header = fresh.m_list->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 5, 5));
    EXPECT_EQ(fresh.m_list->topLevelItem(0)->text(0), "c");
}

TEST_F(RuleOrganizerDialogTest, DeleteRemovesWithoutApplyingAndLoadsTheLastRow) {
    open({makeRule("a"), makeRule("b"), makeRule("c")});
    click(0);
    // Left unsaved on purpose. After the deletion "b" moves to position 0, and its command must
    // still be "c", not this text.
    dialog.m_commands->setPlainText("pending");
    QTest::mouseClick(dialog.m_deleteButton, Qt::LeftButton);
    ASSERT_EQ(collection->Count(), 2);
    EXPECT_EQ(rule(0).name, "b");
    EXPECT_EQ(rule(0).command, "c");
    // The new-rule row and the two rules that are left.
    EXPECT_EQ(rows().size(), 3u);
    // The last row of the list is loaded.
    EXPECT_EQ(dialog.m_name->text(), "c");
}

TEST_F(RuleOrganizerDialogTest, EscapeInTheCommandBoxInsertsAnEscapeAndClosingApplies) {
    open({makeRule("a")});
    click(0);
    dialog.m_commands->clear();
    dialog.m_commands->setFocus();
    QTest::keyClicks(dialog.m_commands, "x");
    // Escape normally closes a QDialog; in this box it has to be typed as the character 0x1B
    // instead, so the dialog is checked to be still visible.
    QTest::keyClick(dialog.m_commands, Qt::Key_Escape);
    QTest::keyClicks(dialog.m_commands, "[1m");
    EXPECT_TRUE(dialog.isVisible());
    // Closing writes the pending command to the rule without a click on Update.
    dialog.close();
    EXPECT_EQ(rule(0).command, "x\x1b[1m");
}

}  // namespace
}  // namespace kestrune
