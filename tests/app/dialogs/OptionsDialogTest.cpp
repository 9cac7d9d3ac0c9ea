/*
 * Drives the options dialog through its own widgets and checks what reaches the session, its
 * terminal and the dialog's display. The fixture seeds a session, binds the dialog to it and shows
 * it; recording services take the place of the colour and font dialogs, so a click that would open
 * one returns at once with the answer a test has set. The tests tell two kinds of setting apart.
 * Jump flags, speed walking, tab width, scrollback, encoding and the sixteen-colour switch wait
 * for Done, while walk letters, palette, font and the command box and echo colours reach the
 * session straight away.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include "RecordingServices.h"
#include "app/dialogs/OptionsDialog.h"
#include "app/dialogs/SessionEditTargets.h"
#include "core/commands/CommandHandler.h"
#include "core/session/Session.h"
#include "core/terminal/Terminal.h"

namespace kestrune {
namespace {

// 0x00BBGGRR as the colour dialog's "#rrggbb".
std::string colorName(std::uint32_t bgr) {
    // '#', six hex digits and the terminator fill the eight bytes exactly.
    char text[8];
    // Red is the low byte and is printed first, so 0x563412 becomes "#123456". The masks hold each
    // part to two digits and drop the unused top byte.
    std::snprintf(text, sizeof text, "#%02x%02x%02x", bgr & 0xFF, (bgr >> 8) & 0xFF,
                  (bgr >> 16) & 0xFF);
    return text;
}

// The options dialog on a real session: its terminal, command handler and command box.
class OptionsDialogTest : public ::testing::Test {
protected:
    // The values must be in place before BindTo, which fills the widgets from the session. A test
    // that changes the encoding later has to bind again.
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
    // Reads the shown colour back out of the box's style sheet: seven characters from the first
    // '#', so that colour must be the first one in the sheet.
    std::string boxColor(int i) const {
        const QString sheet = dialog.m_colorBoxes[static_cast<size_t>(i)]->styleSheet();
        return sheet.mid(sheet.indexOf('#'), 7).toStdString();
    }

    // Comes first so that the recorders are installed before the dialog exists and are removed
    // after it is gone; members are destroyed in reverse order.
    test::RecordingServices services;
    Session session;
    // Built from the session, so it has to follow it. The dialog comes last and is destroyed
    // before the objects it is bound to.
    SessionOptions options{session};
    OptionsDialog dialog;
};

TEST_F(OptionsDialogTest, BindToShowsTheSessionsValues) {
    EXPECT_EQ(dialog.windowTitle(), "Options");
    EXPECT_TRUE(dialog.m_jumpOnOutput->isChecked());
    EXPECT_FALSE(dialog.m_jumpOnKeyPress->isChecked());
    EXPECT_TRUE(dialog.m_speedWalk->isChecked());
    EXPECT_EQ(dialog.m_walkLetters->text(), "nsewud");
    EXPECT_EQ(dialog.m_tabWidth->value(), 4);
    EXPECT_EQ(dialog.m_tabWidthValue->text(), "4");
    EXPECT_EQ(boxColor(3), "#ff0000");
    // Colour 15 is not seeded, so the expected text is worked out from the terminal itself.
    EXPECT_EQ(boxColor(15), colorName(terminal().Color(15)));
    EXPECT_FALSE(dialog.pickDefaultMode());
}

TEST_F(OptionsDialogTest, DoneAppliesTheFourDeferredValues) {
    dialog.m_jumpOnOutput->setChecked(false);
    dialog.m_jumpOnKeyPress->setChecked(true);
    dialog.m_speedWalk->setChecked(false);
    dialog.m_tabWidth->setValue(12);
    EXPECT_EQ(dialog.m_tabWidthValue->text(), "12");
    // The label follows the slider at once, but the terminal keeps its seeded 4 until Done.
    EXPECT_EQ(terminal().TabWidth, 4);
    EXPECT_EQ(dialog.m_scrollback->value(), Terminal::kRingLines);
    dialog.m_scrollback->setValue(250000);  // the box holds it to the range
    EXPECT_EQ(dialog.m_scrollback->value(), Terminal::kMaxRingLines);
    // The clamped number is still the dialog's own; the ring has not been resized yet.
    EXPECT_EQ(terminal().RingLines(), Terminal::kRingLines);
    // Done both applies the waiting values and hides the dialog.
    QTest::mouseClick(dialog.m_doneButton, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(session.JumpOnOutput);
    EXPECT_TRUE(session.JumpOnKeyPressed);
    EXPECT_FALSE(session.CmdHandler().WalkLettersEnabled);
    EXPECT_EQ(terminal().TabWidth, 12);
    EXPECT_EQ(terminal().RingLines(), Terminal::kMaxRingLines);
}

TEST_F(OptionsDialogTest, EncodingAndSixteenColoursShowTheSessionAndApplyOnDone) {
    session.Encoding = text::Encoding::Cp437;
    // SetUp has already bound the dialog, so the encoding set above shows up only after a second
    // bind.
    dialog.BindTo(&session, options);
    EXPECT_EQ(dialog.m_encoding->currentText(), "cp437");
    EXPECT_FALSE(dialog.m_colors16->isChecked());
    EXPECT_EQ(dialog.m_encoding->count(), 5);
    dialog.m_encoding->setCurrentText("iso-8859-1");
    dialog.m_colors16->setChecked(true);
    // Choosing an entry in the box does not touch the session before Done.
    EXPECT_EQ(session.Encoding, text::Encoding::Cp437);
    QTest::mouseClick(dialog.m_doneButton, Qt::LeftButton);
    EXPECT_EQ(session.Encoding, text::Encoding::Iso88591);
    EXPECT_TRUE(session.Colors16);
}

TEST_F(OptionsDialogTest, ClosingKeepsTheLettersButDropsTheDeferredValues) {
    // With the old text selected, the typed keys replace it; otherwise they would be added to
    // "nsewud".
    dialog.m_walkLetters->selectAll();
    QTest::keyClicks(dialog.m_walkLetters, "nesw");
    // The letters reach the command handler while they are being typed, which is why closing
    // cannot take them back.
    EXPECT_EQ(session.CmdHandler().WalkLetters, "nesw");
    dialog.m_speedWalk->setChecked(false);
    dialog.m_tabWidth->setValue(0);
    dialog.m_scrollback->setValue(30000);
    // Closing without Done drops the rest: speed walking stays on, the tab width stays 4 and the
    // ring keeps its size.
    dialog.close();
    EXPECT_EQ(session.CmdHandler().WalkLetters, "nesw");
    EXPECT_TRUE(session.CmdHandler().WalkLettersEnabled);
    EXPECT_EQ(terminal().TabWidth, 4);
    EXPECT_EQ(terminal().RingLines(), Terminal::kRingLines);
}

TEST_F(OptionsDialogTest, PickDefaultTakesTheNextBoxWithoutTheColourDialog) {
    // Pick mode lasts for one box click. That click sets the default colour, then the mode and its
    // cross cursor end.
    QTest::mouseClick(dialog.m_pickDefaultButton, Qt::LeftButton);
    EXPECT_TRUE(dialog.pickDefaultMode());
    EXPECT_EQ(dialog.cursor().shape(), Qt::CrossCursor);
    QTest::mouseClick(dialog.m_colorBoxes[12], Qt::LeftButton);
    EXPECT_EQ(terminal().DefaultColor, 12);
    // An empty log shows that the colour dialog was not asked for.
    EXPECT_TRUE(services.calls.empty());
    EXPECT_FALSE(dialog.pickDefaultMode());
    EXPECT_EQ(dialog.cursor().shape(), Qt::ArrowCursor);

    // Taken before the click, because the click changes colour 12 and the log holds the colour the
    // dialog was preset with.
    const std::string before = colorName(terminal().Color(12));
    services.colorAnswer = QColor(0x12, 0x34, 0x56);
    QTest::mouseClick(dialog.m_colorBoxes[12], Qt::LeftButton);
    EXPECT_EQ(services.calls, std::vector<std::string>{"color " + before});
    // QColor takes red, green, blue, while the terminal keeps red lowest: 0x12, 0x34, 0x56 is
    // stored as 0x563412.
    EXPECT_EQ(terminal().Color(12), 0x563412u);
    EXPECT_EQ(boxColor(12), "#123456");
    EXPECT_EQ(terminal().DefaultColor, 12);
}

TEST_F(OptionsDialogTest, CancelledColourDialogChangesNothing) {
    // No colour answer is set, which stands for a cancelled dialog. The request is still logged
    // with its preset.
    QTest::mouseClick(dialog.m_colorBoxes[3], Qt::LeftButton);
    EXPECT_EQ(services.calls, std::vector<std::string>{"color #ff0000"});
    EXPECT_EQ(terminal().Color(3), 0x0000FFu);
}

TEST_F(OptionsDialogTest, RecallDefaultsRefillsTheBoxesWithTheDefaultPaletteAtOnce) {
    QTest::mouseClick(dialog.m_recallDefaultsButton, Qt::LeftButton);
    // A new terminal supplies the expected palette, so the test needs no table of its own.
    const Terminal fresh;
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(terminal().Color(i), fresh.Color(i)) << i;
        EXPECT_EQ(boxColor(i), colorName(fresh.Color(i))) << i;
    }
}

TEST_F(OptionsDialogTest, FontDialogIsPresetAndItsCancelKeepsTheFont) {
    // Bold is set after binding, yet the preset below shows it: the dialog reads the terminal's
    // font when the button is clicked.
    terminal().SetFont("DejaVu Sans Mono", 10, true);
    QTest::mouseClick(dialog.m_changeFontButton, Qt::LeftButton);
    EXPECT_EQ(services.calls, std::vector<std::string>{"font DejaVu Sans Mono 10 bold"});
    EXPECT_EQ(terminal().FontName(), "DejaVu Sans Mono");
    EXPECT_TRUE(terminal().FontBold());

    QFont chosen(QStringLiteral("Courier"));
    chosen.setPointSize(72);
    services.fontAnswer = chosen;
    QTest::mouseClick(dialog.m_changeFontButton, Qt::LeftButton);
    EXPECT_EQ(terminal().FontName(), "Courier");
    // The size is capped: 72 points are asked for and 48 are kept.
    EXPECT_EQ(terminal().FontSize(), 48);
    EXPECT_FALSE(terminal().FontBold());
}

TEST_F(OptionsDialogTest, TextAndBackColourTheCommandBoxAndTheExample) {
    // Also set after binding; the logged presets show that the current colours are read at each
    // click.
    session.SetCmdBoxForeColor(0x000000);
    session.SetCmdBoxBackColor(0xFFFFFF);
    services.colorAnswer = QColor(Qt::yellow);
    QTest::mouseClick(dialog.m_textColorButton, Qt::LeftButton);
    services.colorAnswer = QColor(Qt::blue);
    QTest::mouseClick(dialog.m_backColorButton, Qt::LeftButton);
    EXPECT_EQ(services.calls, (std::vector<std::string>{"color #000000", "color #ffffff"}));
    // Yellow is #ffff00, stored as 0x00FFFF with red lowest; blue, #0000ff, becomes 0xFF0000.
    EXPECT_EQ(session.CmdBox().foreColor, 0x00FFFFu);
    EXPECT_EQ(session.CmdBox().backColor, 0xFF0000u);
    EXPECT_TRUE(dialog.m_example->styleSheet().contains("color: #ffff00"));
    EXPECT_TRUE(dialog.m_example->styleSheet().contains("background-color: #0000ff"));
}

TEST_F(OptionsDialogTest, EchoColourIsOffUntilTickedOrChosenAndAppliesAtOnce) {
    EXPECT_FALSE(dialog.m_echoColorBox->isChecked());
    EXPECT_FALSE(session.EchoColor);
    dialog.m_echoColorBox->setChecked(true);  // the colour on the button, amber
    EXPECT_EQ(session.EchoColor, 0x0060D7FFu);
    dialog.m_echoColorBox->setChecked(false);
    EXPECT_FALSE(session.EchoColor);
    // Choosing a colour ticks the box; cancelling the colour dialog changes nothing.
    services.colorAnswer = QColor(Qt::cyan);
    QTest::mouseClick(dialog.m_echoColorButton, Qt::LeftButton);
    EXPECT_TRUE(dialog.m_echoColorBox->isChecked());
    // Cyan is #00ffff, so blue and green fill the upper two bytes.
    EXPECT_EQ(session.EchoColor, 0xFFFF00u);
    // With the answer cleared, the next click counts as cancelled and the cyan must survive.
    services.colorAnswer.reset();
    QTest::mouseClick(dialog.m_echoColorButton, Qt::LeftButton);
    EXPECT_EQ(session.EchoColor, 0xFFFF00u);
    // Bound again, the dialog shows what the session holds.
    OptionsDialog again;
    again.BindTo(&session, options);
    EXPECT_TRUE(again.m_echoColorBox->isChecked());
    EXPECT_TRUE(again.m_echoColorButton->styleSheet().contains("#00ffff"));
}

// Works without the fixture because the dialog needs an owner. The owner's child must carry the
// name "CommandBox" and its font before the dialog is built and bound, as the example takes its
// font family from there.
TEST(OptionsExample, TakesTheFaceOfTheOwnersCommandBox) {
    Session session;
    SessionOptions options(session);
    QWidget owner;
    QWidget commandBox(&owner);
    commandBox.setObjectName(QStringLiteral("CommandBox"));
    commandBox.setFont(QFont(QStringLiteral("DejaVu Sans Mono")));
    OptionsDialog dialog(&owner);
    dialog.BindTo(&session, options);
    EXPECT_EQ(dialog.m_example->font().family(), "DejaVu Sans Mono");
}

}  // namespace
}  // namespace kestrune
