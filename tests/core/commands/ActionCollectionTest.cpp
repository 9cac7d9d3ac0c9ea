#include <gtest/gtest.h>

#include "FakeSession.h"
#include "base/text/Utf.h"
#include "base/text/Utf8Text.h"

namespace kestrune {
namespace {

using testing::FakeSession;

struct ScanCase {
    const char* name;
    struct Rule {
        const char* pattern;
        const char* command;
        bool simple;
    };
    std::vector<Rule> actions;
    std::vector<std::string> chunks;
    std::vector<std::string> sent;
};

class Scan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(Scan, FiresOncePerMatch) {
    FakeSession s;
    int n = 0;
    for (const auto& a : GetParam().actions)
        s.handler.Actions().Add("a" + std::to_string(n++), a.pattern, a.command, false, true,
                                a.simple);
    for (const auto& chunk : GetParam().chunks)
        s.handler.Actions().Evaluate(chunk);
    EXPECT_EQ(s.sent, GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, Scan,
    ::testing::Values(
        ScanCase{
            "split", {{"You are hungry", "eat\r\n", true}}, {"You are hun", "gry.\n"}, {"eat\r\n"}},
        ScanCase{"thrice",
                 {{"orc", "kill\r\n", false}},
                 {"orc orc\norc\n"},
                 {"kill\r\n", "kill\r\n", "kill\r\n"}},
        ScanCase{"twoChunks",
                 {{"orc", "kill\r\n", false}},
                 {"an orc\n", "an orc\n"},
                 {"kill\r\n", "kill\r\n"}},
        ScanCase{"priority",
                 {{"orc", "first\r\n", false}, {"an (\\w+)", "second %1\r\n", false}},
                 {"an orc\n"},
                 {"first\r\n", "second orc\r\n"}},
        ScanCase{"groups",
                 {{"(\\w+) tells you '(.*)'", "reply %1\r\n", false}},
                 {"Bob tells you 'hi'\n"},
                 {"reply Bob\r\n"}},
        // the rest of the buffer is searched again with what follows
        ScanCase{"tail", {{"a+b", "ab\r\n", false}}, {"aaa", "aab"}, {"ab\r\n"}},
        // "^" matches where the search starts and after every line feed
        ScanCase{"caret", {{"^x", "x\r\n", false}}, {"yx\nx"}, {"x\r\n"}},
        ScanCase{"caretAtStart", {{"^\\w", "w%0\r\n", false}}, {"ab"}, {"wa\r\n", "wb\r\n"}},
        // a match of length 0 fires once per position and the scan ends
        ScanCase{"empty", {{"x*", "e\r\n", false}}, {"ab"}, {"e\r\n", "e\r\n"}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(ActionCollection, OnlyTheLastBufferfulOfAChunkIsSearched) {
    FakeSession s;
    s.handler.Actions().Add("a", "orc", "%0\r\n", false, true, false);
    std::string chunk = "orc" + std::string(3000 - 6, '.') + "orc";
    s.handler.Actions().Evaluate(chunk);
    EXPECT_EQ(s.sent, std::vector<std::string>{"orc\r\n"});
    EXPECT_EQ(s.handler.Actions().ActionBuffer().size(), 2048u);
    EXPECT_EQ(s.handler.Actions().ActionBuffer(), chunk.substr(chunk.size() - 2048));
}

// The buffer holds the last 2048 characters, whatever number of bytes they take, and never keeps a
// piece of one.
TEST(ActionCollection, TheBufferHoldsCharactersNotBytes) {
    FakeSession s;
    s.handler.Actions().Add("a", "\u00e9orc\u20ac", "%0\r\n", false, true, false);
    std::string tail;
    for (int i = 0; i < 2040; ++i)
        tail += i % 3 == 0 ? "\u00e9" : i % 3 == 1 ? "\u2603" : "\U0001F600";
    const std::string chunk = "\u00e9orc\u20ac" + tail + "\u00e9orc\u20ac";
    s.handler.Actions().Evaluate(chunk);
    const std::string& buffer = s.handler.Actions().ActionBuffer();
    EXPECT_EQ(text::Utf8Length(buffer), 2048u);
    EXPECT_TRUE(text::IsUtf8(buffer));
    EXPECT_TRUE(chunk.ends_with(buffer));
    EXPECT_EQ(s.sent, std::vector<std::string>{"\u00e9orc\u20ac\r\n"});
    // Two characters more push two out at the front.
    s.handler.Actions().Evaluate("\u00e9\u00e9");
    EXPECT_EQ(text::Utf8Length(s.handler.Actions().ActionBuffer()), 2048u);
    EXPECT_TRUE(s.handler.Actions().ActionBuffer().ends_with("\u20ac\u00e9\u00e9"));
    // More bytes than the buffer holds characters, but fewer characters: the older text stays in
    // front of them.
    std::string faces;
    for (int i = 0; i < 1000; ++i)
        faces += "\U0001F600";
    s.handler.Actions().Evaluate(faces);
    EXPECT_EQ(text::Utf8Length(s.handler.Actions().ActionBuffer()), 2048u);
    EXPECT_TRUE(s.handler.Actions().ActionBuffer().ends_with("\u20ac\u00e9\u00e9" + faces));
}

TEST(ActionCollection, NewEditedAndReenabledActionsOnlySeeLaterText) {
    FakeSession s;
    ActionCollection& actions = s.handler.Actions();
    actions.Evaluate("an orc\n");
    actions.Add("a", "orc", "kill\r\n", false, true, false);
    actions.Evaluate("\n");
    EXPECT_TRUE(s.sent.empty());
    actions.Evaluate("orc\n");
    EXPECT_EQ(s.sent.size(), 1u);
    actions.Item(0).SetEnabled(false);
    actions.Evaluate("orc\n");
    actions.Item(0).SetEnabled(true);
    actions.Evaluate("\n");
    EXPECT_EQ(s.sent.size(), 1u);
    actions.Evaluate("orc\n");
    EXPECT_EQ(s.sent.size(), 2u);
}

TEST(ActionCollection, AnEmptyPatternIsSkipped) {
    FakeSession s;
    s.handler.Actions().Add("a", "", "x\r\n", false, true, false);
    s.handler.Actions().Evaluate("anything\n");
    EXPECT_TRUE(s.sent.empty());
}

TEST(ActionCollection, PositionsFollowTheBufferEvenForDisabledActions) {
    FakeSession s;
    ActionCollection& actions = s.handler.Actions();
    actions.Add("a", "x", "", false, false, false);
    actions.Item(0).SetSearchFromIdx(2000);
    actions.Evaluate(std::string(100, '.'));
    EXPECT_EQ(actions.Item(0).SearchFromIdx(), 1900);
    actions.Evaluate(std::string(4000, '.'));
    EXPECT_EQ(actions.Item(0).SearchFromIdx(), 1);
}

// A command that edits the rules while the scan runs, as a script can.
class EditingSession : public FakeSession {
public:
    void EvaluateCommand(const std::string& command, const MatchCollection* m) override {
        FakeSession::EvaluateCommand(command, m);
        ActionCollection& actions = handler.Actions();
        if (command == "remove\r\n" && actions.GetIndex("a") >= 0)
            actions.Remove("a");
        if (command == "add\r\n")
            actions.Add("late", "orc", "late\r\n", false, true, false);
    }
};

TEST(ActionCollection, CommandsMayChangeTheActionsDuringTheScan) {
    EditingSession s;
    s.handler.Actions().Add("a", "orc", "remove\r\n", false, true, false);
    s.handler.Actions().Add("b", "orc", "add\r\n", false, true, false);
    s.handler.Actions().Evaluate("orc orc\n");
    // "a" removes itself on its first match and finishes its scan; "b" moved up to the position
    // the loop has passed, so it searches this text with the next chunk. The action it adds (and
    // updates) starts behind everything already received.
    s.handler.Actions().Evaluate("orc\n");
    EXPECT_EQ(s.sent, (std::vector<std::string>{"remove\r\n", "remove\r\n", "add\r\n", "add\r\n",
                                                "add\r\n"}));
    // Updating "late" through Add sets it behind the text again, so it never gets to fire.
    s.handler.Actions().Evaluate("orc\n");
    EXPECT_EQ(s.sent.size(), 6u);
    EXPECT_EQ(s.sent.back(), "add\r\n");
}

}  // namespace
}  // namespace kestrune
