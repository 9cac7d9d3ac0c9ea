/*
 * Runs chunks of text through the substitutes and checks the text left behind. Evaluate rewrites
 * the string in place, applying the enabled rules in list order, each to the result of the one
 * before. Most cases are rows of a table fed to one parameterised test; the last two cover
 * commands that a script host takes over and phrases split between chunks.
 */
#include <gtest/gtest.h>

#include "FakeSession.h"

namespace kestrune {
namespace {

using testing::FakeSession;

// Stands in for a script engine. It returns nullopt for a line that is not a call, including one
// starting with "#=", and otherwise records the line and returns an empty result.
class RecordingScript : public CommandScriptHost {
public:
    std::optional<std::string> Evaluate(const std::string& line, const MatchCollection*) override {
        if (line.empty() || line[0] != '#' || (line.size() > 1 && line[1] == '='))
            return std::nullopt;
        calls.push_back(line);
        return std::string();
    }
    std::vector<std::string> calls;
};

struct SubCase {
    const char* name;
    struct Rule {
        const char* pattern;
        std::string command;
        bool enabled;
    };
    std::vector<Rule> substitutes;
    std::string chunk;
    std::string expected;
};

class Rewrite : public ::testing::TestWithParam<SubCase> {};

TEST_P(Rewrite, ChunkInPlace) {
    FakeSession s;
    int n = 0;
    // The numbered names keep the rules apart, since Add with a name already present would
    // overwrite that rule.
    for (const auto& r : GetParam().substitutes)
        s.handler.Substitutes().Add("s" + std::to_string(n++), r.pattern, r.command, false,
                                    r.enabled, false);
    std::string chunk = GetParam().chunk;
    s.handler.Substitutes().Evaluate(chunk);
    EXPECT_EQ(chunk, GetParam().expected);
}

const std::string esc = "\x1B";

// Replaced text is not searched again by the same rule, so "xa" gives "xba" and ends, yet a later
// rule does see it, as in "chain". After a replacement the remaining text counts as a new start,
// so ^a turns "aa" into "bb". An empty match inserts and then steps over one character, with no
// try at the end: "ab" gives "-a-b". Empty text is still tried once. The names become test names,
// so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Substitutes, Rewrite,
    ::testing::Values(
        SubCase{"each", {{"orc", "goblin", true}}, "an orc and an orc", "an goblin and an goblin"},
        SubCase{"adjacent", {{"orc", "goblin", true}}, "orcorc", "goblingoblin"},
        SubCase{"notAgain", {{"a", "ba", true}}, "xa", "xba"},
        SubCase{"stripColours",
                {{"\\a", "", true}},
                esc + "[1;31mred" + esc + "[0m plain\r\n",
                "red plain\r\n"},
        SubCase{"recolour",
                {{"dragon", esc + "[31m%0" + esc + "[0m", true}},
                "a dragon!",
                "a " + esc + "[31mdragon" + esc + "[0m!"},
        SubCase{"chain", {{"orc", "goblin", true}, {"goblin", "troll", true}}, "orc", "troll"},
        SubCase{"disabled", {{"orc", "goblin", false}}, "orc", "orc"},
        SubCase{"groups", {{"(\\d+) gold", "%1 GOLD", true}}, "you get 12 gold", "you get 12 GOLD"},
        SubCase{"caretAfterReplacement", {{"^a", "b", true}}, "aa", "bb"},
        SubCase{"emptyMatches", {{"x*", "-", true}}, "ab", "-a-b"},
        // UTF-8: an empty match passes over a whole character, and never splits one.
        SubCase{"emptyMatchesBetweenCharacters",
                {{"x*", "-", true}},
                "\u00e9\u2603\U0001F600b",
                "-\u00e9-\u2603-\U0001F600-b"},
        SubCase{
            "unicode", {{"CAF\u00c9", "\u2603%0", true}}, "un caf\u00e9.", "un \u2603caf\u00e9."},
        SubCase{"emptyText", {{"^", "-", true}}, "", "-"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(SubstituteCollection, AScriptCallRunsOncePerMatchAndRemovesIt) {
    FakeSession s;
    auto host = std::make_unique<RecordingScript>();
    // Taken before the move; the pointer stays usable because the handler in s then owns the host.
    RecordingScript* script = host.get();
    s.handler.SetScript(std::move(host));
    s.handler.Substitutes().Add("s", "orc", "#count", false, true, false);
    std::string chunk = "orc, orc";
    s.handler.Substitutes().Evaluate(chunk);
    EXPECT_EQ(chunk, ", ");
    EXPECT_EQ(script->calls, (std::vector<std::string>{"#count", "#count"}));
}

TEST(SubstituteCollection, APhraseSplitAcrossChunksStays) {
    FakeSession s;
    s.handler.Substitutes().Add("s", "orc", "goblin", false, true, false);
    std::string a = "an o", b = "rc";
    s.handler.Substitutes().Evaluate(a);
    // Each call sees only its own chunk, and nothing is held back from "an o" to complete the
    // phrase.
    s.handler.Substitutes().Evaluate(b);
    EXPECT_EQ(a + b, "an orc");
}

}  // namespace
}  // namespace kestrune
