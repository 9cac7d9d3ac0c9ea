/*
 * Checks the log dialog from two sides: its button, which starts and stops the session's log at
 * once, and its choices, which go into the session on accept(). The dialog takes its session in
 * the constructor, so a later dialog on the same session shows what an earlier one stored.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <fstream>
#include <iterator>

#include "AppFixture.h"
#include "app/dialogs/LogDialog.h"

namespace kestrune {
namespace {

class LogDialogTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        window = std::make_unique<SessionWindow>(nullptr);
        session().SetSessionName("Castle");
    }
    Session& session() { return window->session(); }
    std::unique_ptr<SessionWindow> window;
};

// The button starts the log on the typed name and stops it again; the dialog tells which.
TEST_F(LogDialogTest, StartsAndStopsTheLog) {
    const std::string file = path("castle.log");
    LogDialog dialog(session());
    EXPECT_EQ(dialog.stateLabel()->text(), QStringLiteral("Not logging."));
    dialog.fileEdit()->setText(QString::fromStdString(file));
    dialog.startStopButton()->click();
    ASSERT_TRUE(session().IsLogging());
    EXPECT_EQ(session().LogFileName(), file);
    EXPECT_EQ(dialog.stateLabel()->text(), QString::fromStdString("Logging to " + file + "."));
    EXPECT_EQ(dialog.startStopButton()->text(), QStringLiteral("&Stop Logging"));
    EXPECT_FALSE(dialog.fileEdit()->isEnabled());
    // The text arrives with "\r\n" as a server sends it, but the log is expected to hold the line
    // with "\n" alone.
    session().ReceiveData("The gate is open.\r\n");
    // Logging is stopped before the file is read, so the comparison sees the finished log and not
    // one still being written.
    dialog.startStopButton()->click();
    EXPECT_FALSE(session().IsLogging());
    EXPECT_EQ(dialog.startStopButton()->text(), QStringLiteral("&Start Logging"));
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "The gate is open.\n");
    EXPECT_TRUE(messages.empty());
}

TEST_F(LogDialogTest, AnEmptyNameIsRefusedWithAMessage) {
    LogDialog dialog(session());
    // The file field is left untouched, so it is empty when the button is clicked; no log may
    // start.
    dialog.startStopButton()->click();
    EXPECT_FALSE(session().IsLogging());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Enter the log file's name."));
}

// The choices go into the session when the dialog closes, and only what was set: a dialog
// opened and closed as it came leaves nothing for the session file.
TEST_F(LogDialogTest, ClosingKeepsTheChoicesThatWereSet) {
    {
        // The inner blocks end each dialog's life before the session is examined and the next
        // dialog is built.
        LogDialog dialog(session());
        EXPECT_EQ(dialog.patternEdit()->text(), LogDialog::defaultPattern());
        EXPECT_FALSE(dialog.patternEdit()->isEnabled());
        dialog.accept();
    }
    EXPECT_FALSE(session().LogChoices.IsSet());
    {
        LogDialog dialog(session());
        dialog.timestampsBox()->setChecked(true);
        // Ticking this box is what enables the pattern field, which was disabled in the first
        // dialog.
        dialog.onConnectBox()->setChecked(true);
        EXPECT_TRUE(dialog.patternEdit()->isEnabled());
        dialog.patternEdit()->setText(QStringLiteral("logs/%SessionName%-%Date%.html"));
        dialog.accept();
    }
    // The pattern is stored as typed, with its %SessionName% and %Date% marks not yet replaced.
    // The first value is empty because no file name was entered.
    EXPECT_EQ(session().LogChoices,
              (LogSettings{"", true, true, "logs/%SessionName%-%Date%.html"}));
    LogDialog again(session());
    EXPECT_TRUE(again.timestampsBox()->isChecked());
    EXPECT_EQ(again.patternEdit()->text(), QStringLiteral("logs/%SessionName%-%Date%.html"));
}

}  // namespace
}  // namespace kestrune
