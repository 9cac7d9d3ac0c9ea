#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/commands/WordCompletion.h"

namespace kestrune {
namespace {

TEST(WordCompletion, OffersWordsWithThePrefixMostRecentFirstEachOnce) {
    // The newest text first; in each, the last word is the newest.
    const std::vector<std::u32string> texts = {
        U"The goblin-king and a Goblet.",
        U"kill goblin",
        U"A goblin, a GOBLIN! Gold here. Gö\u00DFe",
        U"\u0416\u0430\u0440 \u0436\u0430\u0440\u043A\u043E",
    };
    struct Case {
        std::u32string prefix;
        std::vector<std::u32string> offers;
    };
    const Case cases[] = {
        {U"gob", {U"Goblet", U"goblin-king", U"goblin"}},
        {U"GOBLIN", {U"goblin-king"}},
        {U"go", {U"Goblet", U"goblin-king", U"goblin", U"Gold"}},  // "ö" is no "o"
        {U"g\u00D6", {U"G\u00F6\u00DFe"}},
        {U"\u0436\u0430", {U"\u0436\u0430\u0440\u043A\u043E", U"\u0416\u0430\u0440"}},
        {U"kill", {}},  // only the word itself
        {U"zzz", {}},
        {U"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prefix.begin(), c.prefix.end()));
        EXPECT_EQ(WordCompletion::Candidates(c.prefix, texts), c.offers);
    }
}

TEST(WordCompletion, TabCyclesThroughTheOffersAndBackToTheWordAsTyped) {
    const std::vector<std::u32string> texts = {U"orcish ork orchard"};
    int asked = 0;
    auto source = [&] {
        ++asked;
        return texts;
    };
    WordCompletion completion;
    // "kill or| now": the word before the caret is completed, the text after it stays.
    const std::u32string text = U"kill or now";
    std::vector<WordCompletion::Edit> seen;
    WordCompletion::Edit at{text, 7};
    for (int i = 0; i < 5; ++i) {
        const auto edit = completion.Tab(at.text, at.caret, source);
        ASSERT_TRUE(edit);
        seen.push_back(*edit);
        at = *edit;
    }
    EXPECT_EQ(asked, 1);  // the words are gathered once a round
    const std::vector<std::pair<std::u32string, std::size_t>> expected = {
        {U"kill orchard now", 12}, {U"kill ork now", 8},      {U"kill orcish now", 11},
        {U"kill or now", 7},       {U"kill orchard now", 12},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(seen[i].text, expected[i].first) << i;
        EXPECT_EQ(seen[i].caret, expected[i].second) << i;
    }

    // Another key ends the round: the next Tab completes what is before the caret now.
    completion.End();
    auto edit = completion.Tab(U"kill orchard now", 8, source);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text, U"kill orchardhard now");  // "orc" completed, "hard now" after it
    EXPECT_EQ(asked, 2);

    // A text changed behind the round's back starts a new one as well.
    edit = completion.Tab(U"kill or", 7, source);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text, U"kill orchard");
    EXPECT_EQ(asked, 3);
}

TEST(WordCompletion, NothingBeforeTheCaretOrNothingToOfferLeavesTheText) {
    WordCompletion completion;
    auto source = [] { return std::vector<std::u32string>{U"north"}; };
    EXPECT_FALSE(completion.Tab(U"", 0, source));
    EXPECT_FALSE(completion.Tab(U"go ", 3, source));
    EXPECT_FALSE(completion.Tab(U"south", 5, source));
    EXPECT_FALSE(completion.InRound());
    // A caret past the end counts as at the end.
    const auto edit = completion.Tab(U"no", 40, source);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text, U"north");
}

}  // namespace
}  // namespace kestrune
