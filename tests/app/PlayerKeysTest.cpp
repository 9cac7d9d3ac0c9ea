#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <string>

#include "AppFixture.h"
#include "app/session/CommandBox.h"
#include "app/session/FindBar.h"
#include "app/session/TerminalView.h"
#include "base/text/Windows1252.h"
#include "core/terminal/Terminal.h"

namespace kestrune {
namespace {

// The session window's keys for reading back and typing: the split view, the find bar, Tab
// completion and the history on Up and Down.
class PlayerKeysTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        window = std::make_unique<SessionWindow>(nullptr);
        window->resize(640, 480);
        window->show();
        QApplication::setActiveWindow(window.get());
        session().SetConnectedWithoutSocket([](std::string_view) {});
        QApplication::processEvents();
    }
    Session& session() { return window->session(); }
    Terminal& terminal() { return session().Terminal(); }
    TerminalView& view() { return *window->terminalView(); }
    CommandBox& box() { return *window->commandBox(); }

    void output(int from, int to, const std::string& word = "line") {
        std::string text;
        for (int i = from; i < to; ++i) {
            text += word + " " + std::to_string(i) + "\r\n";
        }
        session().ReceiveData(text);
        QApplication::processEvents();
    }
    // What the view draws at row `row`.
    std::string shownRow(int row) {
        const ScreenLine& line = terminal().Line(view().split().LineAt(row));
        std::string s;
        for (int c = 0; c < line.Size(); ++c) {
            s.push_back(static_cast<char>(text::EncodeWindows1252(line.At(c).ch).value_or('?')));
        }
        return s;
    }

    std::unique_ptr<SessionWindow> window;
};

TEST_F(PlayerKeysTest, ShiftPageUpSplitsTheViewOutputStaysBelowAndEndClosesIt) {
    session().JumpOnOutput = true;
    output(0, 300);
    box().setFocus();
    QTest::keyClick(&box(), Qt::Key_PageUp, Qt::ShiftModifier);
    QApplication::processEvents();
    ASSERT_TRUE(view().split().Shown());
    EXPECT_EQ(terminal().ScrollValue(), -terminal().LastRow());  // one page back
    EXPECT_EQ(view().scrollBar()->value(), terminal().ScrollValue());
    const std::string upperTop = shownRow(0);
    const int lastRow = terminal().LastRow();

    // Output arrives: the upper part stays, the lower part shows it, "jump on output" or not.
    output(300, 310);
    EXPECT_EQ(shownRow(0), upperTop);
    EXPECT_EQ(shownRow(lastRow - 1), "line 309");
    EXPECT_TRUE(view().split().InLowerPart(lastRow - 1));
    // The divider is drawn where the lower part begins.
    const QImage image = view().grab().toImage();
    const int dividerY = view().split().UpperRows() * terminal().CharSize().height;
    EXPECT_EQ(image.pixelColor(5, dividerY), QColor(160, 160, 160));

    // Shift+Home goes to the oldest line, Shift+End back to the bottom: the split closes.
    QTest::keyClick(&box(), Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(terminal().ScrollValue(), terminal().ScrollMinimum());
    QTest::keyClick(&box(), Qt::Key_End, Qt::ShiftModifier);
    EXPECT_FALSE(view().split().Shown());

    // Plain Page Up still walks the history, and leaves the output alone.
    box().setPlainText("north");
    QTest::keyClick(&box(), Qt::Key_Return);
    QTest::keyClick(&box(), Qt::Key_PageUp);
    EXPECT_EQ(box().toPlainText(), "north");
    EXPECT_EQ(terminal().ScrollValue(), 0);

    // A click in the live part closes the split, so what is selected is what was under it.
    view().scrollBar()->setValue(-40);
    const CellSize cell = terminal().CharSize();
    const int liveRow = lastRow - 1;
    const std::string underPointer = shownRow(liveRow);
    QTest::mouseClick(&view(), Qt::LeftButton, {}, QPoint(2, liveRow * cell.height + 2));
    EXPECT_FALSE(view().split().Shown());
    EXPECT_EQ(shownRow(liveRow), underPointer);
    QApplication::processEvents();  // the scroll bar follows the model

    // The wheel or the bar opens it too; End or Escape in the output closes it.
    for (const Qt::Key close : {Qt::Key_End, Qt::Key_Escape}) {
        view().scrollBar()->setValue(-40);
        EXPECT_TRUE(view().split().Shown());
        view().setFocus();
        QTest::keyClick(&view(), close);
        EXPECT_FALSE(view().split().Shown()) << close;
    }
}

TEST_F(PlayerKeysTest, CtrlFFindsEveryMatchAndEnterWalksThemWhileOutputArrives) {
    output(0, 200);
    session().ReceiveData("a TROLL here\r\n");
    output(200, 400);
    session().ReceiveData("troll and troll\r\n");
    output(400, 402);
    box().setFocus();
    QTest::keyClick(&box(), Qt::Key_F, Qt::ControlModifier);
    FindBar& bar = *window->findBar();
    ASSERT_TRUE(bar.isVisible());
    ASSERT_TRUE(bar.textBox()->hasFocus());
    QTest::keyClicks(bar.textBox(), "troll");
    EXPECT_EQ(bar.countLabel()->text(), "3 of 3");  // the newest first, on the live screen
    EXPECT_EQ(terminal().ScrollValue(), 0);

    // The matches are highlighted: the current one apart from the others.
    const CellSize cell = terminal().CharSize();
    const int row = terminal().LastRow() - 3;  // "troll and troll"
    ASSERT_EQ(shownRow(row), "troll and troll");
    const QImage image = view().grab().toImage();
    const QColor other = image.pixelColor(1, row * cell.height + 1);
    const QColor current = image.pixelColor(10 * cell.width + 1, row * cell.height + 1);
    const QColor plain = image.pixelColor(6 * cell.width + 1, row * cell.height + 1);
    EXPECT_NE(other, plain);
    EXPECT_NE(current, other);
    EXPECT_NE(current, plain);

    QTest::keyClick(bar.textBox(), Qt::Key_Return);
    EXPECT_EQ(bar.countLabel()->text(), "2 of 3");
    QTest::keyClick(bar.textBox(), Qt::Key_Return);
    EXPECT_EQ(bar.countLabel()->text(), "1 of 3");
    // The oldest is far back: the view scrolled there, split, with the match on view.
    EXPECT_TRUE(view().split().Shown());
    const auto& match = bar.search().Matches()[0];
    bool onView = false;
    for (int r = 0; r < terminal().Rows(); ++r) {
        onView = onView || view().split().LineAt(r) == match.line;
    }
    EXPECT_TRUE(onView);
    QTest::keyClick(bar.textBox(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(bar.countLabel()->text(), "2 of 3");

    // Output goes on: more matches count, the current one stays.
    session().ReceiveData("TrOlL\r\n");
    QApplication::processEvents();
    EXPECT_EQ(bar.countLabel()->text(), "2 of 4");

    // Case and pattern options; a bad pattern says so.
    bar.caseBox()->setChecked(true);
    EXPECT_EQ(bar.countLabel()->text(), "2 of 2");
    bar.regexBox()->setChecked(true);
    bar.textBox()->setText("tr[aeiou]ll|TR.LL");
    EXPECT_EQ(bar.countLabel()->text(), "3 of 3");
    bar.textBox()->setText("troll(");
    EXPECT_EQ(bar.countLabel()->text(), "Bad pattern");

    QTest::keyClick(bar.textBox(), Qt::Key_Escape);
    EXPECT_FALSE(bar.isVisible());
    EXPECT_TRUE(box().hasFocus());
}

TEST_F(PlayerKeysTest, FindCountShowsWholeWithTensOfThousandsOfMatches) {
    window->resize(1000, 480);
    std::string text;
    for (int i = 0; i < 8300; ++i) {
        text += "orc and orc\r\n";
    }
    session().ReceiveData(text);
    QApplication::processEvents();
    box().setFocus();
    QTest::keyClick(&box(), Qt::Key_F, Qt::ControlModifier);
    FindBar& bar = *window->findBar();
    QTest::keyClicks(bar.textBox(), "orc");
    QApplication::processEvents();
    const QLabel& count = *bar.countLabel();
    ASSERT_GT(bar.search().Matches().size(), 10000u) << count.text().toStdString();
    // The whole "N of N" is drawn, not cut at the bar's edge.
    EXPECT_GE(count.width(), count.fontMetrics().horizontalAdvance(count.text()))
        << count.text().toStdString();
    EXPECT_LE(bar.geometry().right(), view().width());
}

TEST_F(PlayerKeysTest, TabCyclesThroughWordsFromTheOutputAndTheHistory) {
    session().ReceiveData("You see an orchard and an orcish blade.\r\n");
    QApplication::processEvents();
    box().setFocus();
    box().setPlainText("say ork");
    QTest::keyClick(&box(), Qt::Key_Return);  // "ork" is in the history, and echoed
    QTest::keyClicks(&box(), "get or");
    QStringList seen;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(&box(), Qt::Key_Tab);
        seen << box().toPlainText();
    }
    // The echo of "say ork" is the newest output; then the line before it, from its end.
    EXPECT_EQ(seen, (QStringList{"get ork", "get orcish", "get orchard", "get or"}));
    EXPECT_TRUE(box().hasFocus());  // Tab stays in the box
    QTest::keyClick(&box(), Qt::Key_Tab);
    QTest::keyClick(&box(), Qt::Key_Space);  // another key ends the round
    QTest::keyClicks(&box(), "bl");
    QTest::keyClick(&box(), Qt::Key_Tab);
    EXPECT_EQ(box().toPlainText(), "get ork blade");
}

TEST_F(PlayerKeysTest, UpAndDownWalkTheHistoryFromTheFirstAndLastLine) {
    for (const char* command : {"north", "south"}) {
        box().setPlainText(command);
        QTest::keyClick(&box(), Qt::Key_Return);
    }
    box().setFocus();
    QTest::keyClick(&box(), Qt::Key_Up);
    EXPECT_EQ(box().toPlainText(), "south");
    QTest::keyClick(&box(), Qt::Key_Up);
    EXPECT_EQ(box().toPlainText(), "north");
    QTest::keyClick(&box(), Qt::Key_Down);
    EXPECT_EQ(box().toPlainText(), "south");
    // In a command of two lines, Up from the second line moves the caret, not the history.
    box().setPlainText("first\nsecond");
    box().moveCursor(QTextCursor::End);
    QTest::keyClick(&box(), Qt::Key_Up);
    EXPECT_EQ(box().toPlainText(), "first\nsecond");
    EXPECT_EQ(box().textCursor().blockNumber(), 0);
    QTest::keyClick(&box(), Qt::Key_Down);
    EXPECT_EQ(box().textCursor().blockNumber(), 1);
    QTest::keyClick(&box(), Qt::Key_Down);  // from the last line: the next newer entry
    EXPECT_EQ(box().toPlainText(), "");
}

}  // namespace
}  // namespace kestrune
