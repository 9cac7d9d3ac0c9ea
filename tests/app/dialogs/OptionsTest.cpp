/*
 * Exercises frmOptions on a real session by clicking, typing and setting its widgets, then
 * comparing session, terminal and style sheets with the expected values. SetUp seeds the session
 * before binding and showing the dialog, and the recording services answer the colour and font
 * requests without opening a window. Jump flags, speed walking and tab width are held in the
 * dialog until Done and lost on a plain close. Walk letters, palette, default colour, font and
 * command box colours take effect immediately.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include "RecordingServices.h"
#include "app/dialogs/SessionEditTargets.h"
#include "app/dialogs/frmOptions.h"
#include "core/commands/CommandHandler.h"
#include "core/session/Session.h"
#include "core/terminal/Terminal.h"

namespace kestrune {
namespace {

// 0x00BBGGRR as the colour dialog's "#rrggbb".
std::string colorName(std::uint32_t bgr) {
    // Room for '#', three pairs of hex digits and the closing zero, with nothing to spare.
    char text[8];
    // The lowest byte holds red, so the bytes are printed from low to high: 0x0000FF gives
    // "#ff0000".
    std::snprintf(text, sizeof text, "#%02x%02x%02x", bgr & 0xFF, (bgr >> 8) & 0xFF,
                  (bgr >> 16) & 0xFF);
    return text;
}

// The options dialog on a real session: its terminal, command handler and command box.
class OptionsTest : public ::testing::Test {
protected:
    // Seeding comes before BindTo because the dialog copies its starting display from the session
    // there.
    void SetUp() override {
        session.JumpOnOutput = true;
        session.CmdHandler().WalkLettersEnabled = true;
        session.CmdHandler().WalkLetters = "nsewud";
        terminal().TabWidth = 4;
        terminal().SetColor(3, 0x0000FF);  // red
        terminal().SetFont("DejaVu Sans Mono", 10, false);
        dialog.BindTo(&session, options);
        dialog.show();
    }
    Terminal& terminal() { return session.Terminal(); }
    // The style sheet is the sole record of the shown colour used here; the first '#' in it must
    // begin the box's colour.
    std::string boxColor(int i) const {
        const QString sheet = dialog.picColor[static_cast<size_t>(i)]->styleSheet();
        return sheet.mid(sheet.indexOf('#'), 7).toStdString();
    }

    // Member order matters: the recorders go in before the dialog is created, and the dialog,
    // declared last, is destroyed first, while the session and options it was bound to still
    // exist.
    test::RecordingServices services;
    Session session;
    SessionOptions options{session};
    frmOptions dialog;
};

TEST_F(OptionsTest, BindToShowsTheSessionsValues) {
    EXPECT_EQ(dialog.windowTitle(), "Options");
    EXPECT_TRUE(dialog.chkJumpOnOutput->isChecked());
    EXPECT_FALSE(dialog.chkJumpOnKeyPressed->isChecked());
    EXPECT_TRUE(dialog.chkSpeedWalk->isChecked());
    EXPECT_EQ(dialog.txtWalkLetters->text(), "nsewud");
    EXPECT_EQ(dialog.sldTabWidth->value(), 4);
    EXPECT_EQ(dialog.lblTabWidthValue->text(), "4");
    EXPECT_EQ(boxColor(3), "#ff0000");
    // An unseeded colour, compared with what the terminal reports rather than with a fixed number.
    EXPECT_EQ(boxColor(15), colorName(terminal().Color(15)));
    EXPECT_FALSE(dialog.pickDefaultMode());
}

TEST_F(OptionsTest, DoneAppliesTheFourDeferredValues) {
    dialog.chkJumpOnOutput->setChecked(false);
    dialog.chkJumpOnKeyPressed->setChecked(true);
    dialog.chkSpeedWalk->setChecked(false);
    dialog.sldTabWidth->setValue(12);
    EXPECT_EQ(dialog.lblTabWidthValue->text(), "12");
    // Moving the slider updates its label but leaves the terminal at 4 until the click below.
    EXPECT_EQ(terminal().TabWidth, 4);
    QTest::mouseClick(dialog.cmdDone, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(session.JumpOnOutput);
    EXPECT_TRUE(session.JumpOnKeyPressed);
    EXPECT_FALSE(session.CmdHandler().WalkLettersEnabled);
    EXPECT_EQ(terminal().TabWidth, 12);
}

TEST_F(OptionsTest, ClosingKeepsTheLettersButDropsTheDeferredValues) {
    // Selecting everything first makes the keys replace "nsewud" instead of extending it.
    dialog.txtWalkLetters->selectAll();
    QTest::keyClicks(dialog.txtWalkLetters, "nesw");
    // Checked before closing, to show that typing alone changes the handler.
    EXPECT_EQ(session.CmdHandler().WalkLetters, "nesw");
    dialog.chkSpeedWalk->setChecked(false);
    dialog.sldTabWidth->setValue(0);
    // A close without Done leaves speed walking on and the tab width at 4, though both widgets
    // were changed.
    dialog.close();
    EXPECT_EQ(session.CmdHandler().WalkLetters, "nesw");
    EXPECT_TRUE(session.CmdHandler().WalkLettersEnabled);
    EXPECT_EQ(terminal().TabWidth, 4);
}

TEST_F(OptionsTest, PickDefaultTakesTheNextBoxWithoutTheColourDialog) {
    // Arms pick mode for a single box click; the next box becomes the default colour instead of
    // opening the colour dialog.
    QTest::mouseClick(dialog.cmdPickDefault, Qt::LeftButton);
    EXPECT_TRUE(dialog.pickDefaultMode());
    EXPECT_EQ(dialog.cursor().shape(), Qt::CrossCursor);
    QTest::mouseClick(dialog.picColor[12], Qt::LeftButton);
    EXPECT_EQ(terminal().DefaultColor, 12);
    EXPECT_TRUE(services.calls.empty());
    EXPECT_FALSE(dialog.pickDefaultMode());
    EXPECT_EQ(dialog.cursor().shape(), Qt::ArrowCursor);

    // The later click overwrites colour 12, so its old value, which the dialog is preset with, is
    // saved here.
    const std::string before = colorName(terminal().Color(12));
    services.colorAnswer = QColor(0x12, 0x34, 0x56);
    QTest::mouseClick(dialog.picColor[12], Qt::LeftButton);
    EXPECT_EQ(services.calls, std::vector<std::string>{"color " + before});
    // The chosen red 0x12 lands in the low byte and blue 0x56 in the high one.
    EXPECT_EQ(terminal().Color(12), 0x563412u);
    EXPECT_EQ(boxColor(12), "#123456");
    // With pick mode over, a box click edits the palette and leaves the default colour alone.
    EXPECT_EQ(terminal().DefaultColor, 12);
}

TEST_F(OptionsTest, CancelledColourDialogChangesNothing) {
    // The colour answer is empty by default, so this click is a cancel: one logged request and no
    // change to the terminal.
    QTest::mouseClick(dialog.picColor[3], Qt::LeftButton);
    EXPECT_EQ(services.calls, std::vector<std::string>{"color #ff0000"});
    EXPECT_EQ(terminal().Color(3), 0x0000FFu);
}

TEST_F(OptionsTest, RecallDefaultsRefillsTheBoxesWithTheDefaultPaletteAtOnce) {
    QTest::mouseClick(dialog.cmdRecallDefaults, Qt::LeftButton);
    // Serves as the reference palette. No Done click comes before the comparison, so the recall
    // must act at once.
    const Terminal fresh;
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(terminal().Color(i), fresh.Color(i)) << i;
        EXPECT_EQ(boxColor(i), colorName(fresh.Color(i))) << i;
    }
}

TEST_F(OptionsTest, FontDialogIsPresetAndItsCancelKeepsTheFont) {
    // Changed after SetUp bound the dialog; the logged "bold" shows that the preset comes from the
    // terminal at click time.
    terminal().SetFont("DejaVu Sans Mono", 10, true);
    QTest::mouseClick(dialog.cmdChangeFont, Qt::LeftButton);
    EXPECT_EQ(services.calls, std::vector<std::string>{"font DejaVu Sans Mono 10 bold"});
    EXPECT_EQ(terminal().FontName(), "DejaVu Sans Mono");
    EXPECT_TRUE(terminal().FontBold());

    QFont chosen(QStringLiteral("Courier"));
    chosen.setPointSize(72);
    services.fontAnswer = chosen;
    QTest::mouseClick(dialog.cmdChangeFont, Qt::LeftButton);
    EXPECT_EQ(terminal().FontName(), "Courier");
    // The chosen 72 points exceed the limit and are stored as 48.
    EXPECT_EQ(terminal().FontSize(), 48);
    // The chosen font is not bold, so it also clears the bold set at the start.
    EXPECT_FALSE(terminal().FontBold());
}

TEST_F(OptionsTest, TextAndBackColourTheCommandBoxAndTheExample) {
    session.SetCmdBoxForeColor(0x000000);
    session.SetCmdBoxBackColor(0xFFFFFF);
    services.colorAnswer = QColor(Qt::yellow);
    QTest::mouseClick(dialog.cmdText, Qt::LeftButton);
    services.colorAnswer = QColor(Qt::blue);
    QTest::mouseClick(dialog.cmdBack, Qt::LeftButton);
    // Both presets are the colours set above, logged in click order: text first, then background.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"color #000000", "color #ffffff"}));
    // Red sits lowest, so #ffff00 is held as 0x00FFFF and #0000ff as 0xFF0000.
    EXPECT_EQ(session.CmdBox().foreColor, 0x00FFFFu);
    EXPECT_EQ(session.CmdBox().backColor, 0xFF0000u);
    EXPECT_TRUE(dialog.txtExample->styleSheet().contains("color: #ffff00"));
    EXPECT_TRUE(dialog.txtExample->styleSheet().contains("background-color: #0000ff"));
}

// Needs an owner window, which the fixture's dialog lacks. The child named "CmdBox" has its font
// set before the dialog is built, and the example must show the same family.
TEST(OptionsExample, TakesTheFaceOfTheOwnersCommandBox) {
    Session session;
    SessionOptions options(session);
    QWidget owner;
    QWidget cmdBox(&owner);
    cmdBox.setObjectName(QStringLiteral("CmdBox"));
    cmdBox.setFont(QFont(QStringLiteral("DejaVu Sans Mono")));
    frmOptions dialog(&owner);
    dialog.BindTo(&session, options);
    EXPECT_EQ(dialog.txtExample->font().family(), "DejaVu Sans Mono");
}

}  // namespace
}  // namespace kestrune
