#include <gtest/gtest.h>

#include <string>

#include "TerminalFixture.h"

namespace kestrune::test {
namespace {

// The oldest line of the ring holding text; scrolled all the way back, the view shows it or
// the unwritten lines above it.
std::string OldestText(TerminalFixture& t) {
    for (int age = 0; age < t.vt.RingLines(); ++age) {
        if (std::string text = t.LineText(t.vt.BottomIndex() + 1 + age); !text.empty()) {
            return text;
        }
    }
    return {};
}

TEST(RingSize, ChangingItOnALiveTerminalKeepsTheNewestLines) {
    TerminalFixture t(80, 25);
    for (int i = 0; i < 20000; ++i) {
        t.Feed("line " + std::to_string(i) + "\n");
    }
    t.Feed("partial");
    const CellPosition cursor = t.vt.Cursor();
    EXPECT_EQ(OldestText(t), "line " + std::to_string(20000 - 8192 + 1));

    // Larger: nothing older comes back (it is gone), but from now on more is kept.
    t.vt.SetRingLines(Terminal::kMaxRingLines);
    EXPECT_EQ(t.vt.RingLines(), Terminal::kMaxRingLines);
    EXPECT_EQ(t.vt.Cursor(), cursor);
    EXPECT_EQ(t.Row(24), "partial");
    EXPECT_EQ(t.Row(23), "line 19999");
    EXPECT_EQ(OldestText(t), "line " + std::to_string(20000 - 8192 + 1));
    t.Feed(" done\n");
    for (int i = 20000; i < 40000; ++i) {
        t.Feed("line " + std::to_string(i) + "\n");
    }
    EXPECT_EQ(OldestText(t), "line " + std::to_string(20000 - 8192 + 1));
    EXPECT_EQ(t.Row(23), "line 39999");

    // Smaller, while scrolled back and with a selection: the newest 8192 lines stay, the view
    // stays inside the history left, and the selection (its lines may be gone) is cleared.
    t.vt.SetScrollValue(t.vt.ScrollMinimum());
    t.vt.SelectAll();
    ASSERT_TRUE(t.vt.HasSelection());
    t.vt.SetRingLines(5);  // clamped to the least the screen needs
    EXPECT_EQ(t.vt.RingLines(), Terminal::kRingLines);
    EXPECT_EQ(t.vt.ScrollValue(), t.vt.ScrollMinimum());
    EXPECT_FALSE(t.vt.HasSelection());
    EXPECT_EQ(t.Row(23), "line 39999");
    EXPECT_EQ(OldestText(t), "line " + std::to_string(40000 - 8192 + 1));
    // A row filled just before the change is still continued by the text after it.
    t.vt.SetScrollValue(0);
    t.Feed(std::string(80, 'w'));
    t.vt.SetRingLines(50000);
    t.Feed("xyz");
    t.vt.SetScreenSize(100, 25);
    EXPECT_EQ(t.Row(23), std::string(80, 'w') + "xyz");
}

}  // namespace
}  // namespace kestrune::test
