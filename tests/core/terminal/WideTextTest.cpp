#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TerminalFixture.h"
#include "core/terminal/FontMetrics.h"
#include "core/terminal/Screen.h"
#include "core/terminal/Selection.h"
#include "support/FakeClipboard.h"

namespace kestrune::test {
namespace {

struct QuietListener : ScreenListener {
    void Notify(unsigned) override {}
    void LineReused(std::int32_t) override {}
    void Rewrapped() override {}
};

// A screen written with characters, as the parser hands them over once it has decoded them.
struct CharScreen {
    explicit CharScreen(int columns = 80, int rows = 5) : screen(listener, columns, rows) {}
    void Put(std::u32string_view chars) { screen.WriteChars(chars.data(), chars.size()); }
    std::string Row(int row) const { return screen.LiveRowUtf8(row); }
    void SetWidth(int columns) { screen.SetSize(columns - 1, screen.LastRow()); }

    QuietListener listener;
    Screen screen;
};

TEST(WideText, WritingAndErasingTreatAWideCharacterAsOne) {
    struct Case {
        const char* name;
        std::function<void(CharScreen&)> act;
        std::string row;
        int cursorColumn;
    };
    const Case cases[] = {
        {"two cells", [](CharScreen& s) { s.Put(U"a中b"); }, "a中b", 4},
        {"its right half written over",
         [](CharScreen& s) {
             s.Put(U"中文");
             s.screen.PlaceCursor(0, 1);
             s.Put(U"b");
         },
         " b文", 2},
        {"its left half written over",
         [](CharScreen& s) {
             s.Put(U"中文");
             s.screen.PlaceCursor(0, 0);
             s.Put(U"x");
         },
         "x 文", 1},
        {"one wide over halves of two",
         [](CharScreen& s) {
             s.Put(U"中文!");
             s.screen.PlaceCursor(0, 1);
             s.Put(U"日");
         },
         " 日 !", 3},
        {"erased to the end from its right half",
         [](CharScreen& s) {
             s.Put(U"ab中文");
             s.screen.EraseCells({0, 3}, {0, Screen::kLineEnd});
         },
         "ab", 6},
        {"its right half erased alone",
         [](CharScreen& s) {
             s.Put(U"中文");
             s.screen.EraseCells({0, 3}, {0, 3});
         },
         "中", 4},
        {"an erase ending on a left half",
         [](CharScreen& s) {
             s.Put(U"中文x");
             s.screen.EraseCells({0, 0}, {0, 2});
         },
         "    x", 5},
        {"backspace over it",
         [](CharScreen& s) {
             s.Put(U"a中");
             s.screen.Backspace();
         },
         "a", 1},
        {"a combining mark joins the character before", [](CharScreen& s) { s.Put(U"e\u0301x"); },
         "e\u0301x", 2},
        {"a mark after a wide character", [](CharScreen& s) { s.Put(U"中\u0301"); }, "中\u0301", 2},
        {"written over, a cell loses its marks",
         [](CharScreen& s) {
             s.Put(U"e\u0301\u0302");
             s.screen.PlaceCursor(0, 0);
             s.Put(U"a");
         },
         "a", 1},
        {"a mark with no character before it", [](CharScreen& s) { s.Put(U"\u0301a"); }, "a", 1},
        {"an emoji sequence joined by ZWJ", [](CharScreen& s) { s.Put(U"👨\u200d👩!"); }, "👨\u200d👩!",
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CharScreen s;
        c.act(s);
        EXPECT_EQ(s.Row(0), c.row);
        EXPECT_EQ(s.screen.Cursor(), (CellPosition{0, c.cursorColumn}));
    }
}

TEST(WideText, BothCellsCarryTheStyleAndTheRightHalfIsAContinuation) {
    CharScreen s;
    s.screen.SetStyle(Style{1, 0, Style::kBold});
    s.Put(U"中");
    s.screen.SetStyle(Style{7, 0, 0});
    s.Put(U"x");
    EXPECT_EQ(s.screen.LiveRowStyles(0), "0-1:1/0/b 2-2:7/0/- 3-79:0/0/-");
    EXPECT_EQ(s.screen.LiveCell(0, 0).ch, U'中');
    EXPECT_TRUE(s.screen.LiveCell(0, 1).IsContinuation());
}

TEST(WideText, AWideCharacterWithOnlyTheLastColumnLeftStartsTheNextRow) {
    CharScreen s(31);
    s.Put(std::u32string(30, U'x') + U"中");
    EXPECT_EQ(s.Row(0), std::string(30, 'x'));
    EXPECT_EQ(s.Row(1), "中");
    EXPECT_TRUE(s.screen.Line(s.screen.LiveLine(0)).wrapped);
    EXPECT_EQ(s.screen.Cursor(), (CellPosition{1, 2}));

    // One that fills the row exactly wraps after it; a mark then still joins it.
    CharScreen t(31);
    t.Put(std::u32string(29, U'x') + U"中\u0301");
    EXPECT_EQ(t.Row(0), std::string(29, 'x') + "中\u0301");
    EXPECT_EQ(t.screen.Cursor(), (CellPosition{1, 0}));
    t.Put(U"y");
    EXPECT_TRUE(t.screen.Line(t.screen.LiveLine(0)).wrapped);
}

TEST(WideText, ReWrappingKeepsPairsWholeAndMarksOnTheirCharacters) {
    CharScreen s(80);
    s.Put(std::u32string(30, U'a') + U"中文e\u0301b");
    // 31 columns: the first 中 would straddle the edge, so it starts the second row.
    s.SetWidth(31);
    EXPECT_EQ(s.Row(0), std::string(30, 'a'));
    EXPECT_EQ(s.Row(1), "中文e\u0301b");
    EXPECT_EQ(s.screen.Cursor(), (CellPosition{1, 6}));
    // Back again: the column the pair left unwritten is no text, so no blank appears.
    s.SetWidth(80);
    EXPECT_EQ(s.Row(0), std::string(30, 'a') + "中文e\u0301b");
    EXPECT_EQ(s.Row(1), "");
    EXPECT_EQ(s.screen.Cursor(), (CellPosition{0, 36}));
    // A boundary between pairs splits nothing: 34 columns hold 30 a and 中文 exactly.
    s.SetWidth(34);
    EXPECT_EQ(s.Row(0), std::string(30, 'a') + "中文");
    EXPECT_EQ(s.Row(1), "e\u0301b");
}

TEST(WideText, FloodsOfMarksAndLongLinesStayWithinTheirBound) {
    // 1 MB of combining marks (U+0301 is two bytes in UTF-8) on one cell keeps the first few.
    CharScreen s;
    s.Put(U"e");
    const std::size_t before = s.screen.MemoryUse();
    const std::u32string marks(4096, U'\u0301');
    for (int i = 0; i < 128; ++i) {
        s.Put(marks);
    }
    const ScreenLine& line = s.screen.Line(s.screen.LiveLine(0));
    EXPECT_EQ(line.MarksAt(0).size(), ScreenLine::kMaxMarks);
    EXPECT_LT(s.screen.MemoryUse(), before + 256);
    EXPECT_EQ(s.screen.Cursor(), (CellPosition{0, 1}));

    // 10 MB with no line feed, narrow through the parser and wide (3 UTF-8 bytes each) through
    // the screen: the ring holds its lines of a row each, whatever came before, also after a
    // re-wrap to the widest screen and back.
    TerminalFixture t(80, 25);
    const std::string chunk(4096, 'x');
    for (int i = 0; i < 10 * 256; ++i) {
        t.Feed(chunk);
    }
    const std::size_t bound = Terminal::kRingLines * (sizeof(ScreenLine) + 4 * 80 + 64);
    EXPECT_LT(t.vt.ScreenMemoryUse(), bound);
    t.vt.SetScreenSize(512, 25);
    t.vt.SetScreenSize(80, 25);
    EXPECT_LT(t.vt.ScreenMemoryUse(), bound);
    EXPECT_EQ(t.Row(23), std::string(80, 'x'));  // 10 MB is 131072 full rows

    CharScreen w(80, 25);
    const std::u32string wide(4096, U'中');
    for (int i = 0; i < 10 * 1024 * 1024 / 3 / 4096; ++i) {
        w.Put(wide);
    }
    EXPECT_LT(w.screen.MemoryUse(), bound);
}

TEST(WideText, ALineReusedAfterWideTextKeepsWhatIsWrittenOnIt) {
    // Once the ring went round, every slot held a wide line; the next lines start narrow in that
    // room and turn wide on their first character beyond U+00FF, at the start, in the middle or
    // at the row's end, or never.
    CharScreen s(80, 6);
    const std::u32string wideRow(39, U'中');
    for (int i = 0; i < Screen::kRingLines + 10; ++i) {
        s.Put(wideRow);
        s.screen.Newline();
    }
    // Each line in two writes, as text comes between colour changes.
    struct Line {
        std::u32string first;
        std::u32string second;
        std::string row;
    };
    const std::string sharpS = [] {
        std::string row;
        for (int i = 0; i < 79; ++i) {
            row += "ß";
        }
        return row;
    }();
    const Line lines[] = {
        {U"", U"λ and then Latin text", "λ and then Latin text"},
        {U"Latin text, accents é ü, then ", U"中文 and more",
         "Latin text, accents é ü, then 中文 and more"},
        {std::u32string(78, U'x'), U"€", std::string(78, 'x') + "€"},
        {std::u32string(40, U'ß'), std::u32string(39, U'ß'), sharpS},
        {U"ÿ", U"", "ÿ"},
    };
    for (const Line& line : lines) {
        s.Put(line.first);
        s.Put(line.second);
        s.screen.Newline();
    }
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(s.Row(row), lines[row].row) << row;
    }
    EXPECT_EQ(s.Row(5), "");
}

struct QuietSink : ChangeSink {
    void Notify(unsigned) override {}
};

TEST(WideText, SelectionGivesEachCharacterOnceAndBecomesThePrimarySelection) {
    CharScreen s;
    FontMetrics font;
    QuietSink sink;
    Selection selection(s.screen, font, sink);
    FakeClipboard clipboard;
    selection.SetClipboard(&clipboard);
    s.Put(U"a中e\u0301€");
    const CellSize cell = font.CharSize();
    auto x = [&](int column) { return column * cell.width + 1; };
    selection.MouseDown(x(0), 1);
    selection.MouseMove(x(3), 1);
    EXPECT_EQ(clipboard.primary, "");  // not before the button is let go
    selection.MouseUp(x(4), 1);
    EXPECT_EQ(selection.Text(), "a中e\u0301€");
    EXPECT_EQ(clipboard.primary, "a中e\u0301€");
    selection.Copy();
    EXPECT_EQ(clipboard.text, "a中e\u0301€");
    // A word is taken whole, wide characters and marks included.
    s.Put(U" 日本e\u0301x");
    selection.MouseDown(x(7), 1);
    selection.MouseUp(x(7), 1);
    EXPECT_EQ(selection.WordAtMouse(), "日本e\u0301x");
}

}  // namespace
}  // namespace kestrune::test
