#include <QApplication>
#include <QFontMetricsF>
#include <QImage>

#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <cmath>

#include <gtest/gtest.h>

#include "app/session/TerminalView.h"
#include "core/telnet/TelnetLayer.h"
#include "core/terminal/Terminal.h"

namespace kestrune {
namespace {

class TerminalViewTest : public ::testing::Test {
protected:
    TerminalViewTest() : view(terminal) {
        view.resize(640, 400);
        view.show();
        QApplication::processEvents();
    }
    QColor pixel(int column, int row, int dx, int dy) {
        const QImage image = view.grab().toImage();
        const CellSize cell = terminal.CharSize();
        return image.pixelColor(column * cell.width + dx, row * cell.height + dy);
    }
    void mouse(QEvent::Type type, int column, int row) {
        const CellSize cell = terminal.CharSize();
        const QPointF p(column * cell.width + 1, row * cell.height + 1);
        QMouseEvent e(type, p, view.mapToGlobal(p), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(&view, &e);
    }

    Terminal terminal;
    TerminalView view;
};

TEST_F(TerminalViewTest, SizeAndScrollBarFollowTheModel) {
    const CellSize cell = terminal.CharSize();
    // The cell is the font's "M" (height of the text, width of 100 "M" / 100), and a drawn run
    // keeps its glyphs on that grid.
    const QFontMetricsF plain(TerminalView::fontFor("Fixedsys", 9, false));
    EXPECT_EQ(cell.height, std::lround(plain.height()));
    EXPECT_EQ(cell.width, std::lround(plain.horizontalAdvance(QString(100, 'M')) / 100));
    EXPECT_NEAR(QFontMetricsF(view.cellFont()).horizontalAdvance(QString(40, 'x')),
                40.0 * cell.width, 0.5);
    const int avail = view.width() - view.scrollBar()->sizeHint().width();
    EXPECT_EQ(terminal.LastColumn(), std::clamp((avail - 4) / cell.width - 1, 30, 511));
    EXPECT_EQ(terminal.LastRow(), std::clamp((view.height() - 4) / cell.height - 1, 1, 8191));
    QScrollBar* bar = view.scrollBar();
    EXPECT_EQ(bar->minimum(), terminal.LastRow() - 8191);
    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_EQ(bar->pageStep(), terminal.LastRow());
    EXPECT_EQ(bar->singleStep(), 1);

    terminal.AddToAnsiBuffer(std::string(200, '\n'));
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_PageUp);  // the bar's keys scroll the history
    EXPECT_EQ(terminal.ScrollValue(), -terminal.LastRow());
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(terminal.ScrollValue(), -terminal.LastRow() - 1);
    QTest::keyClick(&view, Qt::Key_End);
    EXPECT_EQ(terminal.ScrollValue(), 0);
}

TEST_F(TerminalViewTest, CellsRunsAndSelectionColours) {
    terminal.AddToAnsiBuffer("\x1b[1;1H\x1b[31;44mAB\x1b[0mcd");
    QApplication::processEvents();
    const QColor blue(0, 0, 128);  // palette 4 (0x800000 as 0x00BBGGRR)
    const QColor black(0, 0, 0);
    EXPECT_EQ(pixel(0, 0, 0, 0), blue);
    EXPECT_EQ(pixel(1, 0, 0, 0), blue);
    EXPECT_EQ(pixel(2, 0, 0, 0), black);

    // Selecting c..d: attribute 7 is drawn complemented, palette 8 on palette 15.
    mouse(QEvent::MouseButtonPress, 2, 0);
    mouse(QEvent::MouseMove, 3, 0);
    mouse(QEvent::MouseButtonRelease, 3, 0);
    ASSERT_TRUE(terminal.HasSelection());
    QApplication::processEvents();
    EXPECT_EQ(pixel(2, 0, 0, 0), QColor(255, 255, 255));
    EXPECT_EQ(pixel(1, 0, 0, 0), blue);
    // The strip below the last row is palette 0.
    const QImage image = view.grab().toImage();
    EXPECT_EQ(image.pixelColor(2, image.height() - 1), black);
}

TEST_F(TerminalViewTest, PaletteTrueColourAndReverseBackgrounds) {
    terminal.AddToAnsiBuffer(
        "\x1b[1;1H\x1b[48;5;208mA\x1b[48;2;10;20;30mB\x1b[0m\x1b[7;31mC\x1b[0m\x1b[48;5;244mD");
    QApplication::processEvents();
    EXPECT_EQ(pixel(0, 0, 0, 0), QColor(255, 135, 0));    // xterm 208
    EXPECT_EQ(pixel(1, 0, 0, 0), QColor(10, 20, 30));     // 24-bit
    EXPECT_EQ(pixel(2, 0, 0, 0), QColor(128, 0, 0));      // reverse: palette 1 behind
    EXPECT_EQ(pixel(3, 0, 0, 0), QColor(128, 128, 128));  // grey 244
    // A selected cell beyond the 16 colours shows the inverted colour.
    mouse(QEvent::MouseButtonPress, 1, 0);
    mouse(QEvent::MouseMove, 2, 0);
    mouse(QEvent::MouseButtonRelease, 2, 0);
    ASSERT_TRUE(terminal.HasSelection());
    QApplication::processEvents();
    EXPECT_EQ(pixel(1, 0, 0, 0), QColor(245, 235, 225));
}

TEST_F(TerminalViewTest, CursorBlinksOnlyWithFocus) {
    QWidget other;
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    terminal.AddToAnsiBuffer("\x1b[1;1H");
    QApplication::setActiveWindow(&view);
    view.setFocus();
    EXPECT_TRUE(view.blinkState());
    // Cursor at (0, 0) on a blank cell: inverted colours while the blink is on.
    EXPECT_EQ(pixel(0, 0, 0, 0), QColor(255, 255, 255));
    QTest::qWait(TerminalView::kBlinkMs + 150);
    EXPECT_FALSE(view.blinkState());
    QApplication::setActiveWindow(&other);
    other.setFocus();
    EXPECT_FALSE(view.blinkState());
    QTest::qWait(TerminalView::kBlinkMs + 150);
    EXPECT_FALSE(view.blinkState());
    EXPECT_EQ(pixel(0, 0, 0, 0), QColor(0, 0, 0));
}

TEST_F(TerminalViewTest, ManyChunksInOneTurnPaintOnce) {
    QApplication::processEvents();
    const int before = view.paintCount();
    for (int i = 0; i < 500; ++i) {
        terminal.AddToAnsiBuffer("\x1b[3" + std::to_string(i % 8) + "mline " + std::to_string(i) +
                                 "\r\n");
    }
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(view.paintCount(), before + 1);
}

TEST_F(TerminalViewTest, DoubleClickOpensWebAddressesOnly) {
    std::vector<std::string> opened;
    view.openAddress = [&](const std::string& a) { opened.push_back(a); };
    terminal.AddToAnsiBuffer("\x1b[1;1Hsee HTTP://example.org/x, https://s.example now");
    for (int column : {8, 30, 1}) {
        mouse(QEvent::MouseButtonPress, column, 0);
        mouse(QEvent::MouseButtonRelease, column, 0);
        mouse(QEvent::MouseButtonDblClick, column, 0);
        mouse(QEvent::MouseButtonRelease, column, 0);
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"HTTP://example.org/x,", "https://s.example"}));
}

TEST_F(TerminalViewTest, CtrlBreakSendsATelnetBreakAndCharactersGoToKeyPressed) {
    // Keys reach the terminal's observers; the break goes out through a telnet layer, as the
    // session wires them.
    struct Wiring : TerminalObserver, TelnetObserver {
        TelnetLayer telnet;
        std::vector<std::string> replies;
        std::vector<int> typed;
        void KeyPressed(std::int16_t k) override { typed.push_back(k); }
        void BreakRequested() override { telnet.SendBreak(); }
        void TelnetSend(std::string_view r) override { replies.emplace_back(r); }
    } wiring;
    wiring.telnet.SetObserver(&wiring);
    terminal.AddObserver(&wiring);
    const std::vector<std::string>& replies = wiring.replies;
    const std::vector<int>& typed = wiring.typed;
    view.setFocus();
    QKeyEvent ctrlBreak(QEvent::KeyPress, 0, Qt::ControlModifier, 0, 0xFF6B, 0);
    QApplication::sendEvent(&view, &ctrlBreak);
    QTest::keyClick(&view, Qt::Key_E, Qt::NoModifier);
    QKeyEvent accented(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("\u00E9"));
    QApplication::sendEvent(&view, &accented);
    EXPECT_EQ(replies, std::vector<std::string>{"\xFF\xF3"});
    // A character goes over as its UTF-8, a byte a key; the session sends it once it is whole.
    EXPECT_EQ(typed, (std::vector<int>{'e', 0xC3, 0xA9}));
    terminal.RemoveObserver(&wiring);
}

// Wide characters (CJK from a fallback font, emoji) fill their two cells and the text after them
// stays on the grid; a combining mark is drawn with its base, in the base's cell.
TEST_F(TerminalViewTest, WideAndCombinedCharactersKeepTheGrid) {
    terminal.Write("\x1b[1;1H中x\r\n😀x\r\ne\u0301x\r\nabcx");
    QApplication::processEvents();
    const QImage image = view.grab().toImage();
    const CellSize cell = terminal.CharSize();
    auto inked = [&](int column, int row) {
        for (int y = row * cell.height; y < (row + 1) * cell.height; ++y) {
            for (int x = column * cell.width; x < (column + 1) * cell.width; ++x) {
                if (image.pixelColor(x, y) != QColor(0, 0, 0)) {
                    return true;
                }
            }
        }
        return false;
    };
    // Where the x of a plain row is drawn: the same pixels in column 2 (or 1) of the other rows.
    auto xAt = [&](int column, int row) {
        return image.copy(column * cell.width, row * cell.height, cell.width, cell.height);
    };
    const QImage reference = xAt(3, 3);
    for (const int row : {0, 1}) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(inked(0, row));
        EXPECT_TRUE(inked(1, row));  // the glyph reaches into the second cell
        EXPECT_EQ(xAt(2, row), reference);
        EXPECT_FALSE(inked(3, row));
    }
    // The emoji fills its two cells as a CJK character does: its picture spans nearly the whole
    // box one way or the other (the colour font's glyph at text size covers about two thirds).
    QRect emoji;
    for (int y = cell.height; y < 2 * cell.height; ++y) {
        for (int x = 0; x < 2 * cell.width; ++x) {
            if (image.pixelColor(x, y) != QColor(0, 0, 0)) {
                emoji |= QRect(x, y, 1, 1);
            }
        }
    }
    EXPECT_TRUE(emoji.width() >= 2 * cell.width - 2 || emoji.height() >= cell.height - 2)
        << emoji.width() << "x" << emoji.height() << " in " << 2 * cell.width << "x" << cell.height;
    EXPECT_TRUE(inked(0, 2));
    EXPECT_EQ(xAt(1, 2), reference);
    EXPECT_FALSE(inked(2, 2));
}

TEST_F(TerminalViewTest, MiddleClickPastesThePrimarySelectionAndKeepsTheSelection) {
    terminal.Write("select me\r\n");
    mouse(QEvent::MouseButtonPress, 0, 0);
    mouse(QEvent::MouseMove, 6, 0);
    mouse(QEvent::MouseButtonRelease, 6, 0);
    ASSERT_TRUE(terminal.HasSelection());
    int pastes = 0;
    view.pastePrimary = [&pastes] { ++pastes; };
    const CellSize cell = terminal.CharSize();
    const QPointF p(20 * cell.width, 3 * cell.height);
    QMouseEvent press(QEvent::MouseButtonPress, p, view.mapToGlobal(p), Qt::MiddleButton,
                      Qt::MiddleButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, view.mapToGlobal(p), Qt::MiddleButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &release);
    EXPECT_EQ(pastes, 1);
    EXPECT_TRUE(terminal.HasSelection());
    EXPECT_EQ(terminal.SelectionInView()->second, (CellPosition{0, 6}));
}

TEST(TerminalViewFont, FixedsysStandsInAsDejaVuSansMono) {
    const QFont f = TerminalView::fontFor("Fixedsys", 9, false);
    EXPECT_EQ(f.family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(f.pointSize(), 9);
    EXPECT_EQ(TerminalView::fontFor("", 0, true).pointSize(), 9);
    EXPECT_TRUE(TerminalView::fontFor("", 0, true).bold());
}

}  // namespace
}  // namespace kestrune
