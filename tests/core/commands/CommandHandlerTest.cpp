#include <gtest/gtest.h>

#include "FakeSession.h"
#include "core/commands/ToolBox.h"

namespace kestrune {
namespace {

using testing::FakeSession;

// A script host that answers "#" lines the way the real one will: "#=expr" yields the text
// after "=", any other "#" line is a statement that yields nothing.
class EchoScriptHost : public CommandScriptHost {
public:
    std::optional<std::string> Evaluate(const std::string& line, const MatchCollection*) override {
        calls.push_back(line);
        if (line.empty() || line[0] != '#')
            return std::nullopt;
        if (line.size() > 1 && line[1] == '=')
            return line.substr(2);
        return std::string();
    }
    std::vector<std::string> calls;
};

struct Rule {
    const char* pattern;
    const char* command;
    bool simple;
};

struct TypedCase {
    std::vector<Rule> aliases;
    std::string typed;  // as the command box hands it over, with CR LF
    std::string expected;
};

class Typed : public ::testing::TestWithParam<TypedCase> {};

TEST_P(Typed, ExpandsToWhatIsSent) {
    FakeSession s;
    s.handler.WalkLetters = "nsewud";
    s.handler.SetScript(std::make_unique<EchoScriptHost>());
    int n = 0;
    for (const auto& r : GetParam().aliases)
        s.handler.Aliases().Add("a" + std::to_string(n++), r.pattern, r.command, false, true,
                                r.simple);
    EXPECT_EQ(s.handler.EvaluateAlias(GetParam().typed, true, nullptr), GetParam().expected);
    EXPECT_EQ(s.handler.NestingDepth(), 0);
}

const std::string nnn = "n\r\nn\r\nn\r\n";

INSTANTIATE_TEST_SUITE_P(
    Rules, Typed,
    ::testing::Values(
        TypedCase{{}, "look\r\n", "look\r\n"}, TypedCase{{}, "n\r\ns\r\n", "n\r\ns\r\n"},
        TypedCase{{}, "", ""}, TypedCase{{}, "look", "look"},  // no final line break: none is added
        // speedwalk
        TypedCase{{}, "3n2e\r\n", nnn + "e\r\ne\r\n"}, TypedCase{{}, "  3N \r\n", nnn},
        TypedCase{{}, "n\r\n", "n\r\n"}, TypedCase{{}, "101n\r\n", "101n\r\n"},
        TypedCase{{},
                  "100n\r\n",
                  [] {
                      std::string s;
                      for (int i = 0; i < 100; ++i)
                          s += "n\r\n";
                      return s;
                  }()},
        TypedCase{{}, "3n2\r\n", "3n2\r\n"}, TypedCase{{}, "3x\r\n", "3x\r\n"},
        TypedCase{{}, "0n\r\n", "0n\r\n"}, TypedCase{{}, "0n2e\r\n", "e\r\ne\r\n"},
        TypedCase{{}, "99999999999n\r\n", "99999999999n\r\n"},
        TypedCase{{}, "3n 2e\r\n", "3n 2e\r\n"},
        // repeat, and what the script host gets
        TypedCase{{}, "#3 kill orc\r\n", "kill orc\r\nkill orc\r\nkill orc\r\n"},
        TypedCase{{}, "#0 kill orc\r\n", ""},
        TypedCase{{}, "#2 3n\r\n", nnn + nnn},   // the repeated text is evaluated again
        TypedCase{{}, "#100 kill orc\r\n", ""},  // no repeat: a script statement
        TypedCase{{}, "#3x kill\r\n", ""},
        TypedCase{{}, "#=say hi\r\n", "say hi"},  // the script result replaces line and break
        TypedCase{{}, "#99999999999 x\r\n", ""},
        // aliases and parameters
        TypedCase{{{"k", "kill %1\r\n", true}}, "k orc\r\n", "kill orc\r\n"},
        TypedCase{{{"k", "kill %1\r\n", true}}, "k\r\n", "kill \r\n"},
        TypedCase{{{"k", "kill %1", true}}, "k orc\r\n", "kill orc"},
        TypedCase{{{"k", "kill %1\r\n", true}}, "kill\r\n", "kill\r\n"},
        TypedCase{{{"^gg$", "get all\r\n3n\r\n", false}}, "gg\r\n", "get all\r\n" + nnn},
        TypedCase{{{"^a$", "b\r\n", false}, {"^b$", "c\r\n", false}}, "a\r\n", "c\r\n"},
        TypedCase{{{"^(\\w+)$", "[%1]\r\n", false}}, "x\r\ny\r\n", "[x]\r\n[y]\r\n"},
        TypedCase{{{"^t (.*)$", "#=%1\r\n", false}}, "t hi\r\n", "hi"},
        // escapes
        TypedCase{{}, "say a\\tb\r\n", "say a\tb\r\n"},
        TypedCase{{}, "say a\\\r\n", "say a\\\r\n"},  // a final backslash stays
        TypedCase{{{"^x$", "say a\\\\b\r\n", false}}, "x\r\n", "say ab\r\n"},
        TypedCase{{{"^q (.*)$", "say %1\r\n", false}}, "q 50\\%\r\n", "say 50%\r\n"},
        TypedCase{{{"^q (.*)$", "say \\$1\r\n", false}}, "q x\r\n", "say $1\r\n"}));

TEST(CommandHandler, SpeedwalkCanBeSwitchedOff) {
    FakeSession s;
    s.handler.WalkLetters = "nsewud";
    s.handler.WalkLettersEnabled = false;
    EXPECT_EQ(s.handler.EvaluateAlias("3n\r\n", true, nullptr), "3n\r\n");
}

TEST(CommandHandler, ASelfExpandingAliasWarnsOnceAndSendsNothing) {
    FakeSession s;
    s.handler.Aliases().Add("loop", "^loop$", "loop\r\n", false, true, false);
    EXPECT_EQ(s.handler.EvaluateAlias("loop\r\nsay done\r\n", true, nullptr), "say done\r\n");
    EXPECT_EQ(s.terminal, "#Warning: infinite recursion.\r\n");
    EXPECT_EQ(s.beeps, std::vector<std::int32_t>{2});
    // The next outside call starts from zero again.
    EXPECT_EQ(s.handler.EvaluateAlias("look\r\n", true, nullptr), "look\r\n");
    EXPECT_EQ(s.handler.NestingDepth(), 0);
}

TEST(CommandHandler, ParametersComeFromTheRulesMatch) {
    FakeSession s;
    regex::RegExp re;
    re.SetPattern("(\\w+) tells you '(.*)'");
    MatchCollection m(re.Execute("Bob tells you 'hi \"x\"'"));
    EXPECT_EQ(s.handler.EvaluateAlias("reply %1 %2\r\n", true, &m), "reply Bob hi \"x\"\r\n");
    EXPECT_EQ(s.handler.EvaluateAlias("#call $2\r\n", true, &m), "#call \"hi \"\"x\"\"\"\r\n");
}

TEST(CommandHandler, ThePoundMarkerKeepsAValueFromStartingAScriptCall) {
    FakeSession s;
    auto host = std::make_unique<EchoScriptHost>();
    EchoScriptHost* script = host.get();
    s.handler.SetScript(std::move(host));
    regex::RegExp re;
    re.SetPattern(".+");
    MatchCollection m(re.Execute("#evil"));
    const std::string pound(ToolBox::kPound);
    EXPECT_EQ(s.handler.EvaluateAlias(pound + "0\r\n", true, &m), "#evil\r\n");
    EXPECT_EQ(script->calls, (std::vector<std::string>{"\\#evil", ""}));
    EXPECT_EQ(s.handler.EvaluateAlias("%0\r\n", true, &m), "");  // ran as a statement
}

}  // namespace
}  // namespace kestrune
