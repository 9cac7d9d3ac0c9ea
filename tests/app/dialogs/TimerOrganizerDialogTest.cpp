#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingServices.h"
#include "app/dialogs/TimerOrganizerDialog.h"
#include "core/commands/CommandHandler.h"
#include "core/commands/CommandSession.h"
#include "platform/time/QtScheduler.h"
#include "support/FakeScheduler.h"

namespace kestrune {
namespace {

using namespace std::chrono_literals;
using Rows = std::vector<std::vector<std::string>>;

// The session side of the timers: what they evaluate is recorded.
class RecordingSession : public CommandSession {
public:
    RecordingSession() { handler.Init(*this); }
    void EvaluateCommand(const std::string& command, const MatchCollection*) override {
        ran.push_back(command);
        if (onCommand)
            onCommand();
    }
    void AddToAnsiBuffer(const std::string&) override {}
    CommandHandler& CmdHandler() override { return handler; }

    CommandHandler handler;
    std::vector<std::string> ran;
    std::function<void()> onCommand;
};

class TimerOrganizerDialogTest : public ::testing::Test {
protected:
    void open() {
        dialog.BindTo(timers);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    Rows rows() const {
        Rows out;
        for (int i = 0; i < dialog.m_list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = dialog.m_list->topLevelItem(i);
            std::vector<std::string> cells;
            for (int c = 0; c < TimerOrganizerDialog::kColumns; ++c)
                cells.push_back(row->text(c).toStdString());
            out.push_back(cells);
        }
        return out;
    }
    void click(std::int32_t position) {
        QTreeWidgetItem* row = dialog.rowForPosition(position);
        ASSERT_NE(row, nullptr);
        const QRect rect = dialog.m_list->visualItemRect(row);
        QTest::mouseClick(dialog.m_list->viewport(), Qt::LeftButton, {}, rect.center());
    }
    void type(QWidget* box, const QString& text) {
        box->setFocus();
        QTest::keyClicks(box, text);
    }

    test::RecordingServices services;
    RecordingSession session;
    TimerCollection& timers = session.handler.Timers();
    TimerOrganizerDialog dialog;
};

TEST_F(TimerOrganizerDialogTest, ListsTheTimersBelowTheNewRowWithEveryField) {
    timers.Add("tick", 2.5, "say a\r\nsay b", true);
    timers.Add("once", 600, "quit", false);
    timers.Item("once").SetEnabled(false);
    timers.Item("once").SetRunOffline(true);
    open();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Timers"));
    EXPECT_EQ(rows(), (Rows{{" < New > ", "", "", "", "", ""},
                            {"tick", "2.5", "Yes", "Yes", "No", "say a\\nsay b"},
                            {"once", "600.0", "No", "No", "Yes", "quit"}}));
    // Add mode to begin with, with a new timer's defaults.
    EXPECT_EQ(dialog.m_updateButton->text(), QStringLiteral("&Add"));
    EXPECT_FALSE(dialog.m_deleteButton->isEnabled());
    EXPECT_TRUE(dialog.m_repeat->isChecked());
    EXPECT_TRUE(dialog.m_active->isChecked());
    EXPECT_FALSE(dialog.m_offline->isChecked());

    click(1);
    EXPECT_EQ(dialog.m_name->text(), QStringLiteral("once"));
    EXPECT_EQ(dialog.m_interval->value(), 600.0);
    EXPECT_EQ(dialog.m_commands->toPlainText(), QStringLiteral("quit"));
    EXPECT_FALSE(dialog.m_repeat->isChecked());
    EXPECT_FALSE(dialog.m_active->isChecked());
    EXPECT_TRUE(dialog.m_offline->isChecked());
    EXPECT_EQ(dialog.m_updateButton->text(), QStringLiteral("&Update"));
}

TEST_F(TimerOrganizerDialogTest, AddEditDeleteGoStraightIntoTheCollection) {
    open();
    type(dialog.m_name, QStringLiteral("  heal  "));
    dialog.m_interval->setValue(12.34);
    type(dialog.m_commands, QStringLiteral("cast heal"));
    QTest::keyClick(dialog.m_commands, Qt::Key_Return);
    QTest::keyClicks(dialog.m_commands, QStringLiteral("sit"));
    dialog.m_repeat->setChecked(false);
    dialog.m_offline->setChecked(true);
    QTest::mouseClick(dialog.m_updateButton, Qt::LeftButton);
    ASSERT_EQ(timers.Count(), 1);
    const Timer& heal = timers.Item(0);
    EXPECT_EQ(heal.Name(), "heal");
    EXPECT_EQ(heal.Interval(), 12.3);
    EXPECT_EQ(heal.Command(), "cast heal\r\nsit");
    EXPECT_FALSE(heal.Repeat());
    EXPECT_TRUE(heal.Enabled());
    EXPECT_TRUE(heal.RunOffline());
    EXPECT_EQ(dialog.m_updateButton->text(), QStringLiteral("&Update")) << "the new timer stays";

    // An edit is applied when another row is clicked.
    dialog.m_interval->setValue(30);
    dialog.m_active->setChecked(false);
    click(-1);
    EXPECT_EQ(heal.Interval(), 30.0);
    EXPECT_FALSE(heal.Enabled());
    EXPECT_EQ(dialog.m_updateButton->text(), QStringLiteral("&Add"));

    click(0);
    QTest::mouseClick(dialog.m_deleteButton, Qt::LeftButton);
    EXPECT_EQ(timers.Count(), 0);
    EXPECT_EQ(rows(), (Rows{{" < New > ", "", "", "", "", ""}}));
    EXPECT_EQ(dialog.m_updateButton->text(), QStringLiteral("&Add"));
    EXPECT_TRUE(services.calls.empty());
}

TEST_F(TimerOrganizerDialogTest, NamesOfSpacesBeepAndClosingAppliesWhatIsPending) {
    open();
    QTest::mouseClick(dialog.m_updateButton, Qt::LeftButton);  // nothing typed: nothing, silently
    type(dialog.m_name, QStringLiteral("   "));
    QTest::mouseClick(dialog.m_updateButton, Qt::LeftButton);
    EXPECT_EQ(timers.Count(), 0);
    EXPECT_EQ(services.calls, std::vector<std::string>{"beep 2"});

    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible()) << "there is no cancel";
    dialog.m_name->setText(QStringLiteral("last"));
    dialog.close();
    ASSERT_EQ(timers.Count(), 1);
    EXPECT_EQ(timers.Item(0).Name(), "last");
}

TEST_F(TimerOrganizerDialogTest, AOnceTimerThatFiresWhileLoadedStaysOffWhenTheFieldsApply) {
    test::FakeScheduler clock;
    timers.SetScheduler(&clock);
    timers.SetOnline(true);
    timers.Add("once", 1, "bow", false);
    open();
    click(0);
    EXPECT_TRUE(dialog.m_active->isChecked());
    clock.Advance(1s);
    EXPECT_FALSE(timers.Item(0).Enabled());
    dialog.m_interval->setValue(5);
    click(-1);  // applies the edit, but not the stale tick in Active
    EXPECT_EQ(timers.Item(0).Interval(), 5.0);
    EXPECT_FALSE(timers.Item(0).Enabled());
    EXPECT_EQ(session.ran, std::vector<std::string>{"bow\r\n"});
    timers.SetScheduler(nullptr);
}

// The page is modal; its event loop dispatches the scheduler's timers as the main loop does, so
// a timer keeps sending while the player edits. The third call closes the dialog, and a bound
// closes it should they stop.
TEST_F(TimerOrganizerDialogTest, TimersKeepFiringWhileTheModalPageIsOpen) {
    QtScheduler scheduler;
    timers.SetScheduler(&scheduler);
    timers.SetOnline(true);
    timers.Add("fast", 0.1, "tick", true);
    session.onCommand = [&] {
        if (session.ran.size() == 3)
            dialog.done(QDialog::Accepted);
    };
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &dialog, [&] { dialog.done(QDialog::Rejected); });
    bound.start(30000);
    dialog.BindTo(timers);
    const int result = dialog.exec();
    timers.SetScheduler(nullptr);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(session.ran, std::vector<std::string>(3, "tick\r\n"));
}

}  // namespace
}  // namespace kestrune
