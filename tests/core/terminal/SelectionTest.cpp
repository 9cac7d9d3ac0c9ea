#include <gtest/gtest.h>

#include "TerminalFixture.h"
#include "core/ports/Clipboard.h"

namespace kestrune::test {
namespace {

class RecordingClipboard : public Clipboard {
public:
    void Clear() override {
        calls.push_back("clear");
        text_.clear();
    }
    void SetText(const std::string& text) override {
        calls.push_back("set " + text);
        text_ = text;
    }
    std::string GetText() const override { return text_; }
    void SetPrimaryText(const std::string& text) override { primary.push_back(text); }
    std::string GetPrimaryText() const override {
        return primary.empty() ? std::string() : primary.back();
    }

    std::vector<std::string> calls;
    std::vector<std::string> primary;  // every text offered as the primary selection

private:
    std::string text_;
};

// 80 x 25 with 8 x 16 pixel cells; mouse helpers take view cells.
struct SelectTerminal : TerminalFixture {
    SelectTerminal() {
        MeasureFontsAs([](const std::string&, std::int16_t, bool) { return CellSize{8, 16}; });
        vt.SetFont("", 9, false);
        vt.SetClipboard(&clipboard);
    }
    static int X(int column) { return column * 8 + 3; }
    static int Y(int row) { return row * 16 + 5; }
    void Drag(int row1, int col1, int row2, int col2) {
        vt.MouseDown(X(col1), Y(row1));
        vt.MouseMove(X(col2), Y(row2));
        vt.MouseUp(X(col2), Y(row2));
    }
    std::string Copied() {
        clipboard.calls.clear();
        vt.Copy();
        return clipboard.GetText();
    }
    RecordingClipboard clipboard;
};

const std::string kTwoLines = std::string(40, '.') + "first-tail\r\n" + "0123456789ab\r\n";

TEST(Selection, DragAcrossTwoLinesEitherWay) {
    for (bool backwards : {false, true}) {
        SelectTerminal t;
        t.Feed(kTwoLines);
        if (backwards) {
            t.Drag(1, 10, 0, 40);
        } else {
            t.Drag(0, 40, 1, 10);
        }
        const auto s = t.vt.SelectionInView();
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->first, (CellPosition{0, 40}));
        EXPECT_EQ(s->second, (CellPosition{1, 10}));
        EXPECT_FALSE(s->Contains(0, 39));
        EXPECT_TRUE(s->Contains(0, 79));
        EXPECT_TRUE(s->Contains(1, 0));
        EXPECT_FALSE(s->Contains(1, 11));
        EXPECT_EQ(t.Copied(), "first-tail\r\n0123456789a");
        EXPECT_EQ(t.clipboard.calls,
                  (std::vector<std::string>{"clear", "set first-tail\r\n0123456789a"}));
    }
}

TEST(Selection, ClickWithoutMoveSelectsNothingAndCopyEmptiesTheClipboard) {
    SelectTerminal t;
    t.Feed(kTwoLines);
    t.clipboard.SetText("old");
    t.vt.MouseDown(SelectTerminal::X(3), SelectTerminal::Y(0));
    t.vt.MouseUp(SelectTerminal::X(3), SelectTerminal::Y(0));
    EXPECT_FALSE(t.vt.HasSelection());
    EXPECT_EQ(t.vt.SelectionInView(), std::nullopt);
    EXPECT_EQ(t.Copied(), "");
    EXPECT_EQ(t.clipboard.calls, (std::vector<std::string>{"clear"}));
}

TEST(Selection, TrailingSpacesAndNeverWrittenCellsAreLeftOut) {
    SelectTerminal t;
    t.Feed("abc   \r\n\r\n" + std::string("x\x1b[5Cy"));
    t.Drag(0, 0, 2, 79);
    // Line 2 has five never-written cells between x and y: they are skipped, not spaces.
    EXPECT_EQ(t.Copied(), "abc\r\n\r\nxy");
}

TEST(Selection, MiddleLinesRunToTheirLastCellAfterARewrap) {
    SelectTerminal t;
    t.Feed("a\r\n\x1b[Kb\r\nc");
    // Written at column 127 of a wider screen; narrowing carries the cells past column 79 of
    // that line onto a row of their own, the blanks before Z included.
    t.vt.SetScreenSize(128, 25);
    t.Feed("\x1b[2;128HZ");
    t.vt.SetScreenSize(80, 25);
    t.Drag(0, 0, 3, 0);
    EXPECT_EQ(t.Copied(), "a\r\nb\r\n" + std::string(47, ' ') + "Z\r\nc");
}

TEST(Selection, FollowsItsTextAsLinesScrollIn) {
    SelectTerminal t;
    t.Feed(std::string(24, '\n') + kTwoLines);
    t.Drag(22, 40, 23, 10);
    t.Feed("new\r\nnew\r\n");
    const auto s = t.vt.SelectionInView();
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->first, (CellPosition{20, 40}));
    EXPECT_EQ(s->second, (CellPosition{21, 10}));
    EXPECT_EQ(t.Copied(), "first-tail\r\n0123456789a");
}

TEST(Selection, StaysOnItsTextWhileViewMovesAndLeavesViewWhenScrolledOff) {
    SelectTerminal t;
    t.Feed(kTwoLines);
    t.Drag(0, 40, 1, 10);
    t.Feed(std::string(100, '\n'));
    EXPECT_EQ(t.vt.SelectionInView(), std::nullopt);  // 100 lines above the live screen
    EXPECT_EQ(t.Copied(), "first-tail\r\n0123456789a");
    t.vt.SetScrollValue(-78);  // 22 newlines moved the cursor down, 78 scrolled
    const auto s = t.vt.SelectionInView();
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->first, (CellPosition{0, 40}));
    EXPECT_EQ(s->second, (CellPosition{1, 10}));
}

TEST(Selection, PointOnAReusedLineMovesToTheNextLine) {
    SelectTerminal t;
    t.Feed(kTwoLines);
    t.Drag(0, 40, 1, 10);
    // 22 newlines bring the cursor to the last row; after 8168 scrolls in all the ring line of
    // the first selected line is reused as the new last row.
    t.Feed(std::string(22 + 8167, '\n'));
    EXPECT_EQ(t.Copied(), "first-tail\r\n0123456789a");
    t.Feed("\n");
    // The anchor moved to the next line keeping column 40; the end is at column 10 there.
    EXPECT_EQ(t.Copied(), "ab");
    t.Feed("\n");  // now both points were on the reused line: no selection
    EXPECT_FALSE(t.vt.HasSelection());
}

TEST(Selection, OrderIsByAgeAcrossTheRingWrap) {
    SelectTerminal t;
    // Bring the line that sits at ring index 8191 to the live screen's top, so that the
    // selection's two lines are 8191 and 0.
    t.Feed(std::string(24 + 23, '\n'));
    t.Feed("\x1b[1;1Hbefore-wrap\r\nafter-wrap");
    ASSERT_EQ(t.vt.LiveLine(0) + 1, Terminal::kRingLines);
    t.Drag(0, 7, 1, 4);
    EXPECT_EQ(t.Copied(), "wrap\r\nafter");
    const auto s = t.vt.SelectionInView();
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->first, (CellPosition{0, 7}));
}

TEST(Selection, DraggingAboveTheTextScrollsBackOneLinePerMoveUntilTheOldest) {
    SelectTerminal t;
    t.Feed(std::string(30, '\n'));
    t.vt.MouseDown(SelectTerminal::X(5), SelectTerminal::Y(3));
    t.vt.SetScrollValue(t.vt.ScrollMinimum() + 2);
    for (int i = 0; i < 4; ++i) {
        t.vt.MouseMove(SelectTerminal::X(5), -10);
    }
    EXPECT_EQ(t.vt.ScrollValue(), t.vt.ScrollMinimum());
    // Below the text the view comes forward again, one line per move.
    t.vt.MouseMove(SelectTerminal::X(5), 25 * 16 + 1);
    EXPECT_EQ(t.vt.ScrollValue(), t.vt.ScrollMinimum() + 1);
    t.vt.GotoBottom();
    t.vt.MouseMove(SelectTerminal::X(5), 25 * 16 + 1);
    EXPECT_EQ(t.vt.ScrollValue(), 0);
}

TEST(Selection, ChangeNotifiedOnlyWhenTheEndMoves) {
    SelectTerminal t;
    RecordingObserver observer;
    t.vt.AddObserver(&observer);
    std::vector<unsigned>& changes = observer.changes;
    t.vt.MouseDown(SelectTerminal::X(1), SelectTerminal::Y(1));
    EXPECT_TRUE(changes.empty());
    t.vt.MouseMove(SelectTerminal::X(4), SelectTerminal::Y(1));
    t.vt.MouseMove(SelectTerminal::X(4) + 1, SelectTerminal::Y(1));  // same cell
    t.vt.MouseUp(SelectTerminal::X(4), SelectTerminal::Y(1));
    EXPECT_EQ(changes, (std::vector<unsigned>{Terminal::kSelection}));
}

TEST(DoubleClick, OpensOnlyWordsThatStartWithHttpOrHttps) {
    struct Case {
        const char* line;
        int column;
        std::string word;
        bool opens;
    };
    for (const Case& c : {
             Case{"see http://example.org/a, ok", 10, "http://example.org/a,", true},
             Case{"see http://example.org/a, ok", 4, "http://example.org/a,", true},
             Case{"HTTP://LOUD.example now", 0, "HTTP://LOUD.example", true},
             Case{"go https://secure.example", 8, "https://secure.example", true},
             Case{"Https://Mixed.example/x?y=1", 3, "Https://Mixed.example/x?y=1", true},
             Case{"ftp://files.example", 3, "ftp://files.example", false},
             Case{"https:/", 2, "https:/", false},
             Case{"plain words here", 7, "words", false},
             Case{"two  spaces", 4, "", false},
             Case{"http:/", 2, "http:/", false},
         }) {
        SelectTerminal t;
        t.Feed(c.line);
        t.vt.MouseDown(SelectTerminal::X(c.column), SelectTerminal::Y(0));
        EXPECT_EQ(t.vt.WordAtMouse(), c.word) << c.line;
        EXPECT_EQ(t.vt.DoubleClick().has_value(), c.opens) << c.line;
        if (c.opens) {
            EXPECT_EQ(*t.vt.DoubleClick(), c.word);
        }
    }
}

// A context menu looks at the point under the pointer without disturbing what was selected.
TEST(DoubleClick, AddressAtAPointLeavesTheSelectionAlone) {
    SelectTerminal t;
    t.Feed("read https://a.example/x now\r\nplain text\r\n");
    t.Drag(1, 0, 1, 4);
    ASSERT_EQ(t.vt.SelectedText(), "plain");
    EXPECT_EQ(t.vt.AddressAt(SelectTerminal::X(9), SelectTerminal::Y(0)),
              std::optional<std::string>("https://a.example/x"));
    EXPECT_EQ(t.vt.AddressAt(SelectTerminal::X(1), SelectTerminal::Y(0)), std::nullopt);
    EXPECT_EQ(t.vt.AddressAt(SelectTerminal::X(2), SelectTerminal::Y(1)), std::nullopt);
    EXPECT_EQ(t.vt.SelectedText(), "plain");
    EXPECT_EQ(t.vt.WordAtMouse(), "plain");
}

TEST(Selection, SelectAllTakesEveryLineWithTextInHistoryAndScreen) {
    SelectTerminal t;
    t.vt.SelectAll();  // a fresh terminal holds no text
    EXPECT_FALSE(t.vt.HasSelection());

    std::string lines = "\r\n\r\nfirst line\r\n";
    for (int i = 0; i < 40; ++i) {  // more than a screen: the first line is in the history
        lines += "line " + std::to_string(i) + "   \r\n";
    }
    t.Feed(lines + "last");
    t.vt.SelectAll();
    const std::string text = t.vt.SelectedText();
    EXPECT_EQ(text.substr(0, 20), "first line\r\nline 0\r\n");
    EXPECT_EQ(text.substr(text.size() - 13), "line 39\r\nlast");
    EXPECT_EQ(t.Copied(), text);
}

TEST(DoubleClick, WordAtTheEdgesOfTheLine) {
    SelectTerminal t;
    t.vt.SetScreenSize(128, 25);
    t.Feed(std::string(128, 'w'));
    t.vt.MouseDown(SelectTerminal::X(127), SelectTerminal::Y(0));
    EXPECT_EQ(t.vt.WordAtMouse(), std::string(128, 'w'));
}

}  // namespace
}  // namespace kestrune::test
