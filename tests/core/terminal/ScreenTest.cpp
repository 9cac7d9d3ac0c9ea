/*
 * Feeds text and escape sequences to a terminal built afresh in each test, then compares what its
 * screen, history and memory hold with values worked out by hand. Fed lines go into a ring whose
 * newest part is the live screen. Row and the Live calls read that screen, while ViewRow reads
 * what the scroll value shows: 0 is the live screen and negative values lie further back. Size
 * changes come either as columns and rows through SetScreenSize or as pixels through Resize, which
 * depends on the measured font cell. Later tests cover fonts, colours, cursor, keys, re-wrapping
 * and how lines store their cells.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TerminalFixture.h"

namespace kestrune::test {
namespace {

// The upper bound is left out and every line is ended, so the cursor rests on an empty line below
// the text. On 25 rows the newest line therefore shows on row 23, not 24. The expected rows carry
// no indent, so a bare line feed also takes the cursor back to column 0.
std::string Lines(int from, int to) {
    std::string s;
    for (int i = from; i < to; ++i) {
        s += "L" + std::to_string(i) + "\n";
    }
    return s;
}

TEST(Scrollback, RingKeepsTheNewest8192LinesAndTheScrollBarStopsAtTheOldest) {
    TerminalFixture t(80, 25);
    t.Feed(Lines(0, Terminal::kRingLines + 10));
    // The newest line has age 0 and the oldest 8191. With 25 rows showing, 8192 - 25 = 8167 lines
    // can lie above the live screen, hence -8167.
    EXPECT_EQ(t.vt.ScrollMinimum(), 24 - 8191);
    t.vt.SetScrollValue(-100000);
    EXPECT_EQ(t.vt.ScrollValue(), t.vt.ScrollMinimum());
    // 8202 text lines and the cursor's empty line: the oldest eleven have been reused.
    EXPECT_EQ(t.ViewRow(0), "L11");
    EXPECT_EQ(t.ViewRow(24), "L35");
    t.vt.GotoBottom();
    EXPECT_EQ(t.vt.ScrollValue(), 0);
    EXPECT_EQ(t.ViewRow(23), "L8201");
}

TEST(Scrollback, RingOfAnyChosenSizeWrapsAtItsEnd) {
    // Sizes that are no power of two, and the sizes outside the range clamped onto it.
    struct Case {
        int asked;
        int ring;
    };
    // The last two cases cover both ends of the clamp: 100 is raised to 8192 and 1 << 20, which is
    // 1048576, is lowered to 100000.
    for (const Case c : {Case{10000, 10000}, Case{Terminal::kMaxRingLines, 100000},
                         Case{100, Terminal::kRingLines}, Case{1 << 20, Terminal::kMaxRingLines}}) {
        SCOPED_TRACE(c.asked);
        TerminalFixture t(80, 25, c.asked);
        ASSERT_EQ(t.vt.RingLines(), c.ring);
        // Ten lines more than the ring holds, plus the cursor's empty line, push out L0 to L10
        // whatever the size, so the same L11 and L35 are expected for each case.
        t.Feed(Lines(0, c.ring + 10));
        EXPECT_EQ(t.vt.ScrollMinimum(), 24 - (c.ring - 1));
        t.vt.SetScrollValue(t.vt.ScrollMinimum());
        EXPECT_EQ(t.ViewRow(0), "L11");
        EXPECT_EQ(t.ViewRow(24), "L35");
        t.vt.GotoBottom();
        EXPECT_EQ(t.ViewRow(23), "L" + std::to_string(c.ring + 9));
        // Selecting everything runs from the oldest line over the ring's end to the newest.
        t.vt.SelectAll();
        const std::string all = t.vt.SelectedText();
        EXPECT_EQ(all.substr(0, 5), "L11\r\n");
        // Comparing everything from the last L to the end of the text also shows that the cursor's
        // empty line adds no line break after the newest line.
        EXPECT_EQ(all.substr(all.rfind('L')), "L" + std::to_string(c.ring + 9));
    }
}

TEST(Scrollback, ViewStaysStillWhileScrolledBackUntilTheOldestLine) {
    TerminalFixture t(80, 25);
    t.Feed(Lines(0, 200));
    t.vt.SetScrollValue(-100);
    const std::string top = t.ViewRow(0);
    EXPECT_EQ(top, "L76");
    t.Feed(Lines(200, 210));
    EXPECT_EQ(t.vt.ScrollValue(), -110);
    EXPECT_EQ(t.ViewRow(0), top);
    // At the minimum the view moves with the text.
    t.vt.SetScrollValue(t.vt.ScrollMinimum());
    // This is a ring index rather than text, since the lines at the far end have not been written
    // yet and would all read as empty. One line scrolling in must shift the index by one, as the
    // value cannot go below the minimum to hold the view still.
    const std::int32_t oldest = t.vt.ViewLine(0);
    t.Feed("more\n");
    EXPECT_EQ(t.vt.ScrollValue(), t.vt.ScrollMinimum());
    EXPECT_EQ(t.vt.ViewLine(0), oldest + 1);
    t.vt.GotoBottom();
    EXPECT_EQ(t.ViewRow(23), "more");
}

TEST(Scrollback, EraseActsOnTheLiveScreenWhileScrolledBack) {
    TerminalFixture t(80, 25);
    t.Feed(Lines(0, 50));
    t.vt.SetScrollValue(-25);
    t.Feed("\x1b[2J");
    EXPECT_EQ(t.ViewRow(0), "L1");
    for (int r = 0; r < 25; ++r) {
        EXPECT_EQ(t.Row(r), "");
    }
}

// The view measures "M"; here every font is 8 x 16 pixels.
struct SizedTerminal : TerminalFixture {
    // The measurer has to be in place before SetFont, which is the call that measures the cell.
    // Replies raised during this setup are dropped so that a test sees only its own.
    SizedTerminal() {
        MeasureFontsAs([](const std::string&, std::int16_t, bool) { return CellSize{8, 16}; });
        vt.SetFont("DejaVu Sans Mono", 10, false);
        replies.clear();
    }
};

TEST(ScreenSize, CreatedAtASizeStartsAtTheTopLeftAndRaisesNothing) {
    TerminalFixture t(100, 40);
    EXPECT_EQ(t.vt.Columns(), 100);
    EXPECT_EQ(t.vt.Rows(), 40);
    EXPECT_EQ(t.vt.Cursor(), (CellPosition{0, 0}));
    t.Feed("top");
    EXPECT_EQ(t.Row(0), "top");
    EXPECT_TRUE(t.replies.empty());
    // Both limits are counts here, one above the greatest last column 511 and last row 8191 that
    // Resize allows.
    Terminal clamped(600, 9000);
    EXPECT_EQ(clamped.Columns(), 512);
    EXPECT_EQ(clamped.Rows(), 8192);
}

TEST(ScreenSize, ColumnsAndRowsFromPixelsAreClamped) {
    struct Case {
        int width, height, lastColumn, lastRow;
    };
    // (width - 4) / 8 - 1 and (height - 4) / 16 - 1, then 30..511 and 1..8191.
    for (const Case& c : {Case{644, 404, 79, 24}, Case{2000, 404, 248, 24},
                          Case{5000, 404, 511, 24}, Case{84, 404, 30, 24}, Case{-50, -50, 30, 1},
                          Case{644, 20, 79, 1}, Case{644, 2000000, 79, 8191}}) {
        SizedTerminal t;
        t.vt.Resize(c.width, c.height);
        EXPECT_EQ(t.vt.LastColumn(), c.lastColumn) << c.width;
        EXPECT_EQ(t.vt.LastRow(), c.lastRow) << c.height;
    }
}

// The 84 pixels have room for ten columns only, yet text must wrap at the clamped 31 and not at
// the visible width.
TEST(ScreenSize, NarrowTerminalKeeps31ColumnsAndWrapsThere) {
    SizedTerminal t;
    t.vt.Resize(84, 404);
    t.Feed(std::string(31, 'a') + "b");
    EXPECT_EQ(t.Row(0), std::string(31, 'a'));
    EXPECT_EQ(t.Row(1), "b");
}

TEST(ScreenText, LiveRowTextShowsGapsAsBlanksAndStopsAtTheLastVisibleCharacter) {
    TerminalFixture t;
    // The cursor jump leaves columns 0 to 3 unwritten, and these must read as blanks to keep the
    // text in its column. The three spaces written after the text are dropped.
    t.Feed("\x1b[1;5Hab\u00e9   \r\n" + std::string(100, 'x'));
    EXPECT_EQ(t.vt.LiveRowText(0), "    ab\u00e9");
    EXPECT_EQ(t.vt.LiveRowText(1), std::string(80, 'x'));
    EXPECT_EQ(t.vt.LiveRowText(2), std::string(20, 'x'));
    EXPECT_EQ(t.vt.LiveRowText(3), "");
}

TEST(ScreenSize, GrowingKeepsTheCursorOnItsLineAndShowsHistory) {
    SizedTerminal t;
    t.vt.Resize(644, 404);
    t.Feed(Lines(0, 30) + "last");
    // Thirty ended lines and "last" make 31 lines, so 25 rows show L6 at the top and "last" on row
    // 24.
    ASSERT_EQ(t.vt.Cursor(), (CellPosition{24, 4}));
    t.vt.Resize(644, 484);  // 30 rows
    EXPECT_EQ(t.vt.Rows(), 30);
    EXPECT_EQ(t.vt.Cursor(), (CellPosition{29, 4}));
    EXPECT_EQ(t.Row(29), "last");
    EXPECT_EQ(t.Row(0), "L1");  // five lines of history came into view above L6
    t.vt.Resize(644, 84);       // 5 rows: the top rows go back into the history
    EXPECT_EQ(t.vt.Cursor(), (CellPosition{4, 4}));
    EXPECT_EQ(t.Row(4), "last");
}

// A taller screen takes lines back from the history first and adds blank rows below only for what
// the history cannot fill. With eight lines on five rows, three are in the history; growing to ten
// rows brings back those three and leaves two blank rows at the bottom.
TEST(ScreenSize, ATallerScreenShowsOnlyWrittenHistoryAndAddsTheRestAtTheBottom) {
    struct Case {
        const char* what;
        std::string fed;  // on 80 x 5
        std::vector<std::pair<int, int>> sizes;
        std::vector<std::string> top;  // the rows below these are blank
        CellPosition cursor;
    };
    const Case cases[] = {
        {"no history", "a\nb", {{80, 8}}, {"a", "b"}, {1, 1}},
        {"less history than new rows",
         Lines(0, 7) + "x",
         {{80, 10}},
         {"L0", "L1", "L2", "L3", "L4", "L5", "L6", "x"},
         {7, 1}},
        {"a full ring",
         Lines(0, 9000) + "x",
         {{80, 10}},
         {"L8991", "L8992", "L8993", "L8994", "L8995", "L8996", "L8997", "L8998", "L8999", "x"},
         {9, 1}},
        {"shrunk, then taller than before",
         "a\nb\nc\nd\ne",
         {{80, 2}, {80, 8}},
         {"a", "b", "c", "d", "e"},
         {4, 1}},
        {"wider and taller at once", "a\nb", {{100, 8}}, {"a", "b"}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TerminalFixture t(80, 5);
        t.Feed(c.fed);
        // The sizes are applied in turn to one terminal. In the shrunk case two rows push a, b and
        // c into the history, and the step to eight rows must bring all three back.
        for (const auto& [columns, rows] : c.sizes) {
            t.vt.SetScreenSize(columns, rows);
        }
        std::vector<std::string> shown;
        for (int row = 0; row < t.vt.Rows(); ++row) {
            shown.push_back(t.Row(row));
        }
        std::vector<std::string> expected = c.top;
        // Padding with empty strings makes the comparison also demand that the rows below the text
        // are blank.
        expected.resize(static_cast<std::size_t>(t.vt.Rows()));
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(t.vt.Cursor(), c.cursor);
        // Output goes on from the cursor, scrolling at the last row.
        t.Feed("\nnext");
        // Only the full ring leaves the cursor on the last row, 9 of 0 to 9, where the line feed
        // scrolls and "next" lands on that same row. In the other cases it goes one row below the
        // cursor.
        EXPECT_EQ(t.Row(std::min(c.cursor.row + 1, t.vt.Rows() - 1)), "next");
    }
}

// Shrinking keeps the bottom of the screen, so 20 rows leave at the top and row 2 would become 2 -
// 20 = -18. The row stops at 0 and the column is kept.
TEST(ScreenSize, CursorRowClampsWhenTheScreenShrinksBelowIt) {
    SizedTerminal t;
    t.vt.Resize(644, 404);
    t.Feed("\x1b[3;1Htop");
    t.vt.Resize(644, 84);  // 25 -> 5 rows: the row would be -18
    EXPECT_EQ(t.vt.Cursor(), (CellPosition{0, 3}));
}

TEST(ScreenSize, CursorSequencesAfterNarrowingLandOnAVisibleColumn) {
    // Narrowing re-wraps the 70 x's and the cursor follows them onto the next row; restoring
    // the column saved at 70 lands on the last visible column, where the next character shows.
    TerminalFixture t(80, 25);
    t.Feed("\x1b[2;1H" + std::string(70, 'x') + "\x1b[s");
    t.vt.SetScreenSize(40, 25);
    // The 70 cells starting on row 1 become 40 there and 30 on row 2, and the cursor stays just
    // behind the last x.
    EXPECT_EQ(t.vt.Cursor(), (CellPosition{2, 30}));
    t.Feed("\x1b[u");
    EXPECT_EQ(t.vt.Cursor(), (CellPosition{1, 39}));
    t.Feed("Z");
    EXPECT_EQ(t.vt.LiveCell(1, 39).ch, U'Z');
}
TEST(Font, SetFontKeepsNameOnEmptyAndSizeOnZeroAndCellIsAtLeastOnePixel) {
    Terminal vt;
    EXPECT_EQ(vt.FontName(), "Fixedsys");
    EXPECT_EQ(vt.FontSize(), 9);
    std::vector<std::int16_t> measured;
    FunctionMeasurer measurer;
    // Recording the size passed in shows whether a kept size, not the 0 given to SetFont, reaches
    // the measurer.
    measurer.measure = [&](const std::string&, std::int16_t size, bool) {
        measured.push_back(size);
        return CellSize{size, 2 * size};
    };
    vt.SetFontMeasurer(&measurer);
    vt.SetFont("", 12, true);
    EXPECT_EQ(vt.FontName(), "Fixedsys");
    EXPECT_EQ(vt.FontSize(), 12);
    EXPECT_TRUE(vt.FontBold());
    EXPECT_EQ(vt.CharSize().height, 24);
    vt.SetFont("Mono", 0, false);
    EXPECT_EQ(vt.FontName(), "Mono");
    EXPECT_EQ(vt.FontSize(), 12);
    // The terminal holds a pointer to the measurer, so swapping the function inside it takes
    // effect at the next SetFont.
    measurer.measure = [](const std::string&, std::int16_t, bool) { return CellSize{0, -3}; };
    vt.SetFont("Broken", -5, false);
    EXPECT_EQ(vt.CharSize().width, 1);
    EXPECT_EQ(vt.CharSize().height, 1);
    vt.Resize(1000, 1000);  // no division by zero; sizes still clamped
    EXPECT_EQ(vt.LastColumn(), 511);
    // The last SetFont ran the replaced function, which records nothing, so two entries remain.
    // Setting the measurer alone measured nothing, or there would be a third.
    EXPECT_EQ(measured, (std::vector<std::int16_t>{12, 12}));
}

TEST(Font, FontChangeRecomputesTheSizeAndTellsIt) {
    SizedTerminal t;
    t.vt.Resize(644, 404);
    t.Feed(Bytes({255, 253, 31}));  // the server agrees to the NAWS the first size offered
    // Dropping the replies to the negotiation lets the check below demand that the font change
    // sends exactly one size report. That report carries the counts 64 and 20, not the last
    // indexes 63 and 19.
    t.replies.clear();
    t.MeasureFontsAs([](const std::string&, std::int16_t, bool) { return CellSize{10, 20}; });
    t.vt.SetFont("Big", 12, false);
    EXPECT_EQ(t.vt.LastColumn(), 63);  // 640 / 10 - 1
    EXPECT_EQ(t.vt.LastRow(), 19);     // 400 / 20 - 1
    EXPECT_EQ(t.replies, (std::vector<std::string>{Bytes({255, 250, 31, 0, 64, 0, 20, 255, 240})}));
}

TEST(Font, AWideWindowReportsItsRealWidthOverNaws) {
    SizedTerminal t;
    t.Feed(Bytes({255, 253, 31}));  // DO NAWS (RFC 1073)
    t.replies.clear();
    t.vt.Resize(3204, 404);  // 3200 / 8 = 400 columns
    ASSERT_EQ(t.vt.Columns(), 400);
    // Width and height are sent as two bytes each, high byte first: 400 is 1 * 256 + 144. A width
    // cut to one byte would arrive as 144.
    EXPECT_EQ(t.replies.back(), Bytes({255, 250, 31, 1, 144, 0, 25, 255, 240}));
}

TEST(Palette, DefaultTableSetAndReset) {
    Terminal vt;
    RecordingObserver observer;
    vt.AddObserver(&observer);
    std::vector<unsigned>& changes = observer.changes;
    // Red in the low byte: index 1 is dark red, index 4 dark blue, 7 light grey.
    EXPECT_EQ(vt.Color(1), 0x000080u);
    EXPECT_EQ(vt.Color(4), 0x800000u);
    EXPECT_EQ(vt.Color(7), 0xC0C0C0u);
    EXPECT_EQ(vt.Color(12), 0xFF0000u);
    vt.SetColor(0, 0x112233);
    EXPECT_EQ(vt.BackColor(), 0x112233u);
    // Indexes outside 0 to 15 are ignored without telling the observer. That is why only two
    // changes are expected at the end, one for setting colour 0 and one for the reset.
    vt.SetColor(16, 0x445566);
    vt.SetColor(-1, 0x445566);
    EXPECT_EQ(vt.Color(16), 0u);
    vt.ResetColors();
    EXPECT_EQ(vt.BackColor(), 0u);
    EXPECT_EQ(changes, (std::vector<unsigned>{Terminal::kPalette, Terminal::kPalette}));
}

TEST(Cursor, InViewOnlyWhenItsRowAndColumnAreVisible) {
    TerminalFixture t(80, 25);
    t.Feed(Lines(0, 40) + "\x1b[25;5H");
    EXPECT_EQ(t.vt.CursorInView(), (CellPosition{24, 4}));
    // Scrolling back three lines moves the live rows down in the view, so the cursor on row 24
    // would be at 27, below the last row. Moved to live row 19 it shows at 19 + 3 = 22.
    t.vt.SetScrollValue(-3);
    EXPECT_EQ(t.vt.CursorInView(), std::nullopt);
    t.Feed("\x1b[20;5H");
    EXPECT_EQ(t.vt.CursorInView(), (CellPosition{22, 4}));
}

TEST(Keys, CharacterKeysAreRaised) {
    Terminal vt;
    RecordingObserver observer;
    vt.AddObserver(&observer);
    vt.PressKey('a');
    vt.PressKey(13);
    EXPECT_EQ(observer.keys, (std::vector<std::int16_t>{'a', 13}));
}

}  // namespace
}  // namespace kestrune::test

namespace kestrune::test {
namespace {

// Text, then a list of widths; after each width the top rows must read as given.
struct RewrapCase {
    const char* name;
    std::string bytes;
    // Widths are applied one after another to the same terminal, so each layout starts from the
    // one before it and not from the original text.
    std::vector<std::pair<int, std::vector<std::string>>> widths;
    std::optional<CellPosition> cursor = std::nullopt;  // after the last width
};

// Rows that came from wrapping are joined again when they fit, but a line end that was sent stays.
// Filling column 79 moves the cursor to the next row at once, so 80 x's and a line end leave an
// empty row before the y, and the wider layout must keep it.
TEST(ScreenRewrap, WrappedLinesFollowTheWidthAndEndedLinesKeepTheirEnds) {
    const std::string x100(100, 'x');
    const std::string x80(80, 'x');
    const std::string y50(50, 'y');
    for (const RewrapCase& c : {
             RewrapCase{
                 "WiderJoinsNarrowerSplits",
                 x100 + "\r\nend",
                 {{120, {x100, "end"}},
                  {40, {std::string(40, 'x'), std::string(40, 'x'), std::string(20, 'x'), "end"}},
                  {80, {x80, std::string(20, 'x'), "end"}}},
                 CellPosition{2, 3}},
             RewrapCase{"AnEndedLineIsSplitNotCutAndJoinsAgain",
                        "abc\r\n" + y50 + "\r\n",
                        {{40, {"abc", std::string(40, 'y'), std::string(10, 'y'), ""}},
                         {80, {"abc", y50, ""}}},
                        CellPosition{2, 0}},
             RewrapCase{"AFullLineEndedByALineFeedKeepsItsEmptyRow",
                        x80 + "\r\ny",
                        {{100, {x80, "", "y"}}},
                        CellPosition{2, 1}},
             RewrapCase{"TheCursorFollowsItsText", x100, {{120, {x100}}}, CellPosition{0, 100}},
         }) {
        TerminalFixture t(80, 25);
        t.Feed(c.bytes);
        for (const auto& [width, rows] : c.widths) {
            t.vt.SetScreenSize(width, 25);
            EXPECT_EQ(t.Rows(static_cast<int>(rows.size())), rows) << c.name << " at " << width;
        }
        if (c.cursor) {
            EXPECT_EQ(t.vt.Cursor(), *c.cursor) << c.name;
        }
    }
}

TEST(ScreenRewrap, HistoryIsRewrappedAndStylesTravelWithTheirCells) {
    // Five rows are few enough that the ten lines push the red text into the history before the
    // width changes.
    TerminalFixture t(80, 5);
    t.Feed("\x1b[31m" + std::string(90, 'r') + "\x1b[m\r\n");
    for (int i = 0; i < 10; ++i) {
        t.Feed("line" + std::to_string(i) + "\r\n");
    }
    t.vt.SetScreenSize(100, 5);
    // The red line, now one row of 90 cells, is the first text of the history.
    t.vt.SetScrollValue(t.vt.ScrollMinimum());
    // The ring is far from full, so at the minimum the view starts on unwritten lines. The loop
    // steps forward until the first text reaches the top row, and stops at 0 if there is none.
    for (int v = t.vt.ScrollMinimum(); v <= 0 && t.ViewRow(0).empty(); ++v) {
        t.vt.SetScrollValue(v);
    }
    ASSERT_EQ(t.ViewRow(0), std::string(90, 'r'));
    const ScreenLine& red = t.vt.Line(t.vt.ViewLine(0));
    // Cell 89 was cell 9 of the second row at 80 columns, so its colour shows that styles move
    // with cells joined from another row. The line must no longer count as wrapped, since nothing
    // continues it.
    EXPECT_EQ(red.At(89).style, (Style{1, 0, 0}));
    EXPECT_FALSE(red.wrapped);
    EXPECT_EQ(t.ViewRow(1), "line0");
}

TEST(ScreenMemory, ACharacterBeyondLatin1WidensItsLineAndKeepsTheOthers) {
    // The euro sign (U+20AC) is a character a one-byte line cannot hold.
    struct Case {
        const char* name;
        std::string feed;
        int row;
        std::string text;
    };
    const std::string euro = "\xe2\x82\xac";
    // In the first case the é fits one byte and is stored before the euro sign arrives, so it must
    // survive the widening. In the last, erasing takes in the cursor's own cell, which blanks
    // columns 0 and 1 and leaves y and z in place.
    const Case cases[] = {
        {"appended", "caf\xc3\xa9" + euro + "!", 0, "caf\xc3\xa9" + euro + "!"},
        {"written over a stored cell", "abc\x1b[2D" + euro, 0, "a" + euro + "c"},
        {"erased to the end", euro + "abcdef\x1b[3D\x1b[K", 0, euro + "abc"},
        {"erased up to the cursor", "x" + euro + "yz\x1b[1;2H\x1b[1K", 0, "  yz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalFixture t(80, 5);
        t.Feed(c.feed);
        EXPECT_EQ(t.vt.LiveRowUtf8(c.row), c.text);
    }
    // Laid out anew at another width, a wide line keeps its characters.
    TerminalFixture t(40, 5);
    t.Feed(std::string(41, 'a') + euro + "b");
    ASSERT_EQ(t.vt.LiveRowUtf8(1), "a" + euro + "b");
    t.vt.SetScreenSize(80, 5);
    EXPECT_EQ(t.vt.LiveRowUtf8(0), std::string(41, 'a') + euro + "b");
}

TEST(ScreenMemory, LinesStoreOnlyTheCellsWritten) {
    TerminalFixture t(512, 25);
    const std::size_t blank = t.vt.ScreenMemoryUse();
    // An unwritten line may cost its own object and at most one cell, although the screen is 512
    // columns wide.
    EXPECT_LE(blank, Terminal::kRingLines * (sizeof(ScreenLine) + sizeof(Cell)));
    for (int i = 0; i < Terminal::kRingLines; ++i) {
        t.Feed("\x1b[32mab\r\n");
    }
    EXPECT_EQ(t.vt.Line(t.vt.LiveLine(23)).Size(), 2);
    // Both cells have the same style, so a single run must cover them.
    EXPECT_EQ(t.vt.Line(t.vt.LiveLine(23)).Runs().size(), 1u);
    // Far below 512 cells a line: each line holds its two cells and a little room.
    EXPECT_LT(t.vt.ScreenMemoryUse(), blank + Terminal::kRingLines * 16 * sizeof(Cell));
    // The styles are reported for all 512 columns even though the line stores two cells.
    EXPECT_EQ(t.vt.LiveRowStyles(22), "0-1:2/0/- 2-511:0/0/-");
    t.Feed(std::string(511, 'w') + "!");
    // The text was written on row 24. Filling column 511 wraps at once and scrolls the screen, so
    // it is read back one row higher, on 23.
    EXPECT_EQ(t.vt.LiveCell(23, 511).ch, U'!');
}

}  // namespace
}  // namespace kestrune::test
