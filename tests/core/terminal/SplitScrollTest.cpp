#include <gtest/gtest.h>

#include <string>

#include "TerminalFixture.h"
#include "core/terminal/SplitScroll.h"

namespace kestrune::test {
namespace {

std::string Lines(int from, int to) {
    std::string s;
    for (int i = from; i < to; ++i) {
        s += "L" + std::to_string(i) + "\n";
    }
    return s;
}

// What the split view draws at `row`.
std::string Shown(const TerminalFixture& t, const SplitScroll& split, int row) {
    return t.LineText(split.LineAt(row));
}

TEST(SplitScroll, UpperPartStaysWhileLinesArriveAndTheLowerThirdFollowsThem) {
    // 30 rows: 10 live rows below, 20 above. Each case scrolls back, then more lines arrive.
    struct Case {
        const char* what;
        int before;      // lines written before scrolling back
        int scrollBack;  // scroll value asked for (negative)
        int arriving;    // lines written afterwards
        std::string upperTop;
        std::string lowerLast;  // the last row of the lower part: the cursor's empty row above it
    };
    const int ring = Terminal::kRingLines;
    const Case cases[] = {
        {"short history", 200, -50, 40, "L121", "L239"},
        {"nothing arrives", 200, -1, 0, "L170", "L199"},
        {"arrivals nearly fill the ring", 200, -50, ring - 200, "L121", "L8191"},
        // At the oldest line the upper part can go back no further, so it moves with the text.
        {"at the oldest line", ring + 100, -ring, 30, "L131", "L8321"},
        {"the upper top line leaves the ring", 300, -100, ring, "L301", "L8491"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TerminalFixture t(80, 30);
        SplitScroll split(t.vt);
        t.Feed(Lines(0, c.before));
        t.vt.SetScrollValue(c.scrollBack);
        ASSERT_TRUE(split.Shown());
        t.Feed(Lines(c.before, c.before + c.arriving));
        EXPECT_EQ(split.UpperRows(), 20);
        EXPECT_EQ(split.LowerRows(), 10);
        EXPECT_EQ(Shown(t, split, 0), c.upperTop);
        EXPECT_EQ(Shown(t, split, 28), c.lowerLast);
        EXPECT_EQ(Shown(t, split, 29), "");
        EXPECT_TRUE(split.InLowerPart(20));
        EXPECT_FALSE(split.InLowerPart(19));
    }
}

TEST(SplitScroll, OpensOnlyWhenScrolledBackInAViewTallEnoughAndClosesAtTheBottom) {
    struct Case {
        int rows;
        int scroll;
        bool shown;
        int lowerRows;
    };
    for (const Case c : {Case{25, -3, true, 8}, Case{25, 0, false, 0}, Case{6, -1, true, 2},
                         Case{5, -1, false, 0}, Case{100, -1, true, 33}}) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, scroll " << c.scroll);
        TerminalFixture t(80, c.rows);
        t.Feed(Lines(0, 300));
        t.vt.SetScrollValue(c.scroll);
        SplitScroll split(t.vt);
        EXPECT_EQ(split.Shown(), c.shown);
        EXPECT_EQ(SplitScroll::Shown(t.vt), c.shown);
        EXPECT_EQ(split.LowerRows(), c.lowerRows);
        EXPECT_EQ(split.UpperRows(), c.rows - c.lowerRows);
        // Not split: every row is the scrolled view.
        if (!c.shown) {
            EXPECT_EQ(split.LineAt(c.rows - 1), t.vt.ViewLine(c.rows - 1));
        }
    }
    TerminalFixture t(80, 25);
    SplitScroll split(t.vt);
    t.Feed(Lines(0, 300));
    t.vt.SetScrollValue(-40);
    t.vt.SetScrollValue(0);
    EXPECT_FALSE(split.Shown());
}

TEST(SplitScroll, ResizeKeepsTheUpperPartsTopLine) {
    struct Case {
        const char* what;
        int rowsBefore;
        int rowsAfter;
        int columnsAfter;
        int scroll;
        std::string upperTop;  // after the resize
        bool shown;
    };
    const Case cases[] = {
        {"taller", 25, 40, 80, -30, "L246", true},
        {"shorter", 40, 12, 80, -30, "L231", true},
        // Growing by more than the distance back would reach the bottom: it stays a line back.
        {"taller than the distance back", 25, 60, 80, -3, "L240", true},
        // A new width lays the lines out anew; the scroll value stands as the screen left it.
        {"wider", 25, 25, 100, -30, "L246", true},
        {"not split", 25, 40, 80, 0, "L261", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TerminalFixture t(80, c.rowsBefore);
        SplitScroll split(t.vt);
        t.Feed(Lines(0, 300));
        t.vt.SetScrollValue(c.scroll);
        const auto anchor = split.Remember();
        t.vt.SetScreenSize(c.columnsAfter, c.rowsAfter);
        split.Restore(anchor, t.vt);
        EXPECT_EQ(Shown(t, split, 0), c.upperTop);
        EXPECT_EQ(split.Shown(), c.shown);
    }
}

TEST(SplitScroll, ScrollValueShowingALineBringsItIntoTheUpperPartsMiddle) {
    TerminalFixture t(80, 30);
    SplitScroll split(t.vt);
    t.Feed(Lines(0, Terminal::kRingLines + 500));  // the ring has wrapped: L501 is the oldest
    const int bottom = t.vt.BottomIndex();
    auto lineOf = [&](int n) {  // ring line of Ln: the cursor's line is bottom
        return ((bottom - (Terminal::kRingLines + 500 - n)) % Terminal::kRingLines +
                Terminal::kRingLines) %
               Terminal::kRingLines;
    };
    ASSERT_EQ(t.LineText(lineOf(8600)), "L8600");
    // On the live screen: no scrolling.
    EXPECT_FALSE(split.ScrollValueShowing(lineOf(8680)));
    struct Case {
        int n;
        int row;  // where the line is shown afterwards
    };
    for (const Case c : {Case{8600, 10}, Case{501, 0}, Case{8650, 10}, Case{1000, 10}}) {
        SCOPED_TRACE(c.n);
        const auto value = split.ScrollValueShowing(lineOf(c.n));
        ASSERT_TRUE(value);
        t.vt.SetScrollValue(*value);
        EXPECT_EQ(Shown(t, split, c.row), "L" + std::to_string(c.n));
        // Once it is on view, in either part, nothing moves.
        EXPECT_FALSE(split.ScrollValueShowing(lineOf(c.n)));
        EXPECT_FALSE(split.ScrollValueShowing(lineOf(8690)));
        t.vt.GotoBottom();
    }
}

}  // namespace
}  // namespace kestrune::test
