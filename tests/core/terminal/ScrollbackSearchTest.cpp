#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "TerminalFixture.h"
#include "core/terminal/ScrollbackSearch.h"

namespace kestrune::test {
namespace {

using Match = ScrollbackSearch::Match;

// The right half of a character two cells wide.
constexpr char32_t kRightHalf = 0x110000;

// A ring of a few lines written cell by cell, as the screen stores them; line 0 is the oldest.
struct SmallRing {
    std::vector<ScreenLine> lines;
    explicit SmallRing(const std::vector<std::u32string>& texts) : lines(texts.size()) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            lines[i].Write(0, texts[i].data(), texts[i].size(), Style{7, 0, 0});
        }
    }
    void SearchIn(ScrollbackSearch& search) const {
        search.Update(static_cast<std::int32_t>(lines.size()),
                      static_cast<std::int32_t>(lines.size()) - 1,
                      [this](std::int32_t i) -> const ScreenLine& {
                          return lines[static_cast<std::size_t>(i)];
                      });
    }
};

TEST(ScrollbackSearch, FindsTextAndPatternsInCellsOfTheirLines) {
    const SmallRing ring({
        U"An Orc and an orc.",
        U"\u6F22" + std::u32string(1, kRightHalf) + U"\u5B57" + std::u32string(1, kRightHalf) +
            U"orc a.b",
        U"\U0001F600" + std::u32string(1, kRightHalf) + U"orc axb \u00E9T\u00C9",
    });
    struct Case {
        const char* what;
        std::u32string text;
        bool regex;
        bool matchCase;
        std::vector<Match> found;
    };
    const Case cases[] = {
        {"any case", U"orc", false, false, {{0, 3, 6}, {0, 14, 17}, {1, 4, 7}, {2, 2, 5}}},
        {"case kept", U"Orc", false, true, {{0, 3, 6}}},
        // Two wide characters take four cells: the match covers both halves of each.
        {"wide characters", U"\u5B57or", false, false, {{1, 2, 6}}},
        {"a character beyond UTF-16's first plane", U"\U0001F600o", false, false, {{2, 0, 3}}},
        {"a dot in plain text is a dot", U"a.b", false, false, {{1, 8, 11}}},
        {"a dot in a pattern is any character", U"a.b", true, false, {{1, 8, 11}, {2, 6, 9}}},
        {"letters beyond ASCII in any case", U"\u00C9t\u00E9", false, false, {{2, 10, 13}}},
        {"a pattern that also matches nothing marks only what it does match",
         U"x*",
         true,
         false,
         {{2, 7, 8}}},
        {"an anchored pattern matches at each line's start",
         U"^\\S+",
         true,
         false,
         {{0, 0, 2}, {1, 0, 7}, {2, 0, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScrollbackSearch search;
        ASSERT_FALSE(search.SetQuery(c.text, c.regex, c.matchCase));
        ring.SearchIn(search);
        EXPECT_EQ(search.Matches(), c.found);
    }
}

TEST(ScrollbackSearch, RejectedPatternAndEmptyTextFindNothing) {
    const SmallRing ring({U"orc ((", U"orc"});
    ScrollbackSearch search;
    const auto error = search.SetQuery(U"orc((", true, false);
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->empty());
    EXPECT_FALSE(search.HasQuery());
    ring.SearchIn(search);
    EXPECT_TRUE(search.Matches().empty());
    EXPECT_FALSE(search.SetQuery(U"", false, false));
    ring.SearchIn(search);
    EXPECT_TRUE(search.Matches().empty());
    search.Next();
    EXPECT_FALSE(search.Current());
}

std::string Lines(int from, int to, const std::string& word) {
    std::string s;
    for (int i = from; i < to; ++i) {
        s += (i % 10 == 0 ? word + " " : std::string("line ")) + std::to_string(i) + "\n";
    }
    return s;
}

TEST(ScrollbackSearch, WalksFromTheNewestBackAndKeepsItsPlaceWhileLinesArriveAndLeave) {
    TerminalFixture t(80, 25);
    t.Feed(Lines(0, 100, "troll"));  // trolls on lines 0, 10, ... 90
    ScrollbackSearch search;
    ASSERT_FALSE(search.SetQuery(U"TROLL", false, false));
    search.Update(t.vt);
    ASSERT_EQ(search.Matches().size(), 10u);
    auto currentText = [&] {
        const Match& m = search.Matches()[*search.Current()];
        return t.LineText(m.line);
    };
    search.Next();
    EXPECT_EQ(currentText(), "troll 90");
    search.Next();
    search.Next();
    EXPECT_EQ(currentText(), "troll 70");
    search.Previous();
    EXPECT_EQ(currentText(), "troll 80");
    // Output arrives: the match found stays the current one, the new ones count too.
    t.Feed(Lines(100, 200, "troll"));
    search.Update(t.vt);
    EXPECT_EQ(search.Matches().size(), 20u);
    EXPECT_EQ(currentText(), "troll 80");
    // The ring lets the old lines go: so do their matches, and the place moves to the oldest.
    t.Feed(Lines(200, Terminal::kRingLines + 100, "orc"));
    search.Update(t.vt);
    // The oldest line kept is line 101: trolls 110 to 190 remain.
    ASSERT_EQ(search.Matches().size(), 9u);
    EXPECT_EQ(*search.Current(), 0u);
    EXPECT_EQ(currentText(), "troll 110");
    // Walking wraps at both ends.
    search.Previous();
    EXPECT_EQ(currentText(), "troll 120");
    search.Next();
    search.Next();
    EXPECT_EQ(currentText(), "troll 190");
    const auto [from, to] = search.MatchesOn(search.Matches()[8].line);
    EXPECT_EQ(to - from, 1u);
}

TEST(ScrollbackSearch, TheCurrentMatchIsItsLineNotTheRingSlotANewLineReuses) {
    // Every line has its match in the same cells, so a new line in the slot of the current
    // match's line looks just like it.
    TerminalFixture t(80, 25);
    auto lazy = [](int from, int to) {
        std::string s;
        for (int i = from; i < to; ++i) {
            char line[32];
            std::snprintf(line, sizeof line, "lazy %05d\n", i);
            s += line;
        }
        return s;
    };
    t.Feed(lazy(0, 9000));
    ScrollbackSearch search;
    ASSERT_FALSE(search.SetQuery(U"lazy", false, false));
    search.Update(t.vt);
    auto text = [&](std::size_t i) { return t.LineText(search.Matches()[i].line); };
    auto currentText = [&] { return text(*search.Current()); };
    auto pick = [&](std::size_t index) {
        search.Next();
        while (*search.Current() != index) {
            search.Next();
        }
    };
    struct Step {
        const char* what;
        std::size_t current;  // made current before the lines arrive
        int lines;
        bool stays;  // or the oldest match takes its place
    };
    const Step steps[] = {
        {"its line is still in the ring", 5, 3, true},
        {"its line left, read in part", 5, 10, false},
        {"its line left, the whole ring read again", 3, Terminal::kRingLines, false},
    };
    int fed = 9000;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        pick(step.current);
        const std::string was = currentText();
        t.Feed(lazy(fed, fed + step.lines));
        fed += step.lines;
        search.Update(t.vt);
        ASSERT_TRUE(search.Current());
        if (step.stays) {
            EXPECT_EQ(currentText(), was);
        } else {
            EXPECT_EQ(*search.Current(), 0u);
            EXPECT_NE(currentText(), was);
        }
    }
}

TEST(ScrollbackSearch, ReadingOnlyTheChangedLinesFindsWhatAWholeSearchFinds) {
    // After each step the search kept up to date must equal one made afresh over the ring.
    TerminalFixture t(80, 25);
    ScrollbackSearch kept;
    ASSERT_FALSE(kept.SetQuery(U"tro+ll", true, false));
    kept.Update(t.vt);
    struct Step {
        const char* what;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"history", [&] { t.Feed(Lines(0, 3000, "troll")); }},
        {"a line in two pieces", [&] { t.Feed("a tro"); }},
        {"its end", [&] { t.Feed("oll\r\n"); }},
        {"a line written over", [&] { t.Feed("troll\rxxxxx\r\n"); }},
        {"the ring wraps in steps", [&] { t.Feed(Lines(3000, 7000, "troll")); }},
        {"and again", [&] { t.Feed(Lines(7000, 11000, "trooll")); }},
        {"the screen erased", [&] { t.Feed("\x1b[2J\x1b[H"); }},
        {"taller", [&] { t.vt.SetScreenSize(80, 40); }},
        {"more on the taller screen", [&] { t.Feed(Lines(11000, 11050, "troll")); }},
        // Written on the top row, which the shorter screen then pushes into the history.
        {"shorter",
         [&] {
             t.Feed("\x1b[1;1Htroll\x1b[40;1H");
             t.vt.SetScreenSize(80, 10);
         }},
        {"wider: laid out anew", [&] { t.vt.SetScreenSize(120, 10); }},
        {"after the layout", [&] { t.Feed(Lines(11050, 11100, "troll")); }},
        {"a whole ring at once", [&] { t.Feed(Lines(0, Terminal::kRingLines, "troll")); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        kept.Update(t.vt);
        ScrollbackSearch fresh;
        ASSERT_FALSE(fresh.SetQuery(U"tro+ll", true, false));
        fresh.Update(t.vt.RingLines(), t.vt.BottomIndex(),
                     [&](std::int32_t line) -> const ScreenLine& { return t.vt.Line(line); });
        ASSERT_EQ(kept.Matches(), fresh.Matches());
        for (const Match& m : kept.Matches()) {
            const auto [from, to] = kept.MatchesOn(m.line);
            ASSERT_LT(from, to);
        }
    }
}

}  // namespace
}  // namespace kestrune::test
