#include <chrono>

#include "ScriptFixture.h"
#include "base/Error.h"
#include "core/terminal/Terminal.h"

namespace kestrune::test {
namespace {

using HostTest = ScriptFixture;

constexpr const char* kHelpers =
    "Dim said, a, b, hello\r\n"
    "a = 1 : b = 2 : hello = \"hi there\"\r\n"
    "Sub say(t)\r\n  said = said & \"[\" & t & \"]\"\r\nEnd Sub\r\n"
    "Function target()\r\n  target = \"orc\"\r\nEnd Function\r\n";

struct LineCase {
    const char* line;
    std::optional<std::string> result;
};

TEST_F(HostTest, EvaluateTurnsHashFormsIntoScriptCalls) {
    AddModule("helpers", kHelpers);
    host->ApplyChanges();
    const LineCase cases[] = {
        // A whole-line statement is consumed; an expression line becomes its value, no CR LF.
        {"#say hello", ""},
        {"#=1+2", "3"},
        {"#=a + b & \" # \" & hello", "3 # hi there"},
        // Inline segments end at the first space outside quotes, parentheses and escapes.
        {"kill #=target", "kill orc\r\n"},
        {"tell #=\"a b\" x", "tell a b x\r\n"},
        {"x #=(a + b) y", "x 3 y\r\n"},
        {"x #=target\\ &\\ 1 y", "x orc1 y\r\n"},
        // Parentheses go only around a segment that runs to the end of the line.
        {"x #(=a + b)", "x 3\r\n"},
        {"x #target() y", "x  y\r\n"},
        // "##" is a literal "#", kept escaped for the command handler's final Unescape.
        {"a ## b", "a \\# b\r\n"},
        {"a \\# b", std::nullopt},
        {"end #", "end \r\n"},
        {"no script here", std::nullopt},
        // No script text begins with a digit: a "#" before one is a dbref, left as it is.
        {"examine #1", std::nullopt},
        {"@tel me=#12", std::nullopt},
        {"#12", std::nullopt},
        {"give #3 to #=target", "give #3 to orc\r\n"},
        {"", std::nullopt},
        // Unescape before running, EscapeText on the result.
        {"#=\"t\\tx\"", "t\tx"},
        {"#=\"p\" & Chr(92) & vbCrLf", "p\\\\\\r\\n"},
    };
    for (const LineCase& c : cases)
        EXPECT_EQ(Eval(c.line), c.result) << c.line;
    EXPECT_EQ(Eval("#=said"), "[hi there]");
    EXPECT_EQ(written, "");
}

TEST_F(HostTest, CommandHandlerSendsWhatTheScriptStepProduces) {
    AddModule("helpers", kHelpers);
    host->ApplyChanges();
    session.EvaluateCommand("kill #=target\r\n#say hello\r\n#=\"look\"\r\n", nullptr);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "kill orc\r\nlook");
    EXPECT_EQ(session.CmdHandler().EvaluateAlias("a ## b\r\n", true, nullptr), "a # b\r\n");
    EXPECT_EQ(session.CmdHandler().EvaluateAlias("@tel me=#12\r\n", true, nullptr),
              "@tel me=#12\r\n");
}

TEST_F(HostTest, SyntaxErrorStopsTheReloadBelowTheModulesAboveIt) {
    // Loaded from the bottom: "first", then "broken" fails, so "top" never loads.
    AddModule("top",
              "Sub fromTop\r\nEnd Sub\r\nSub letState\r\n  Session.EvaluateCommand \"let\"\r\n"
              "End Sub\r\n");
    AddModule("broken", "Sub oops(\r\n");
    AddModule("first", "Session.EvaluateCommand \"first\"\r\nSub fromFirst\r\nEnd Sub\r\n");
    host->ApplyChanges();
    EXPECT_EQ(sent, (std::vector<std::string>{"first"}));
    EXPECT_TRUE(host->HasProcedure(u"fromFirst"));
    EXPECT_FALSE(host->HasProcedure(u"fromTop"));
    EXPECT_NE(written.find("Microsoft VBScript compilation error"), std::string::npos);
}

TEST_F(HostTest, StateIsHandedAcrossReloads) {
    AddModule("counter",
              "Dim counter\r\n"
              "Function getState()\r\n  getState = counter\r\nEnd Function\r\n"
              "Sub letState(s)\r\n  counter = s + 1\r\nEnd Sub\r\n");
    host->ApplyChanges();  // nothing loaded yet to hand over: letState gets Empty
    EXPECT_TRUE(host->SavedState().isEmpty());
    host->ApplyChanges();
    host->ApplyChanges();
    EXPECT_EQ(vbscript::toLong(host->SavedState()), 2);
    EXPECT_EQ(Eval("#=counter"), "3");
}

TEST_F(HostTest, GetStateWithoutAReturnValueEmptiesTheSavedState) {
    const std::string path =
        WriteFile("m.krs", "Function getState()\r\n getState = 5\r\nEnd Function\r\n");
    host->AddModule("m", path, true);
    host->ApplyChanges();
    host->ApplyChanges();
    ASSERT_EQ(vbscript::toLong(host->SavedState()), 5);
    WriteFile("m.krs",
              "Dim got\r\nSub getState\r\nEnd Sub\r\nSub letState(s)\r\n got = TypeName(s)\r\n"
              "End Sub\r\n");
    host->ApplyChanges();  // the Function hands over 5 once more
    host->ApplyChanges();  // the Sub hands over nothing
    EXPECT_TRUE(host->SavedState().isEmpty());
    EXPECT_EQ(Eval("#=got"), "Empty");
}

TEST_F(HostTest, FailingGetStateDoesNotLockOutTheCorrectedModule) {
    const std::string path = WriteFile(
        "m.krs",
        "Function getState()\r\n getState = 1 / 0\r\nEnd Function\r\nSub v1\r\nEnd Sub\r\n");
    host->AddModule("m", path, true);
    host->ApplyChanges();
    WriteFile("m.krs", "Sub v2\r\nEnd Sub\r\n");
    host->ApplyChanges();
    EXPECT_NE(written.find("Division by zero"), std::string::npos);
    EXPECT_TRUE(host->HasProcedure(u"v2"));
    EXPECT_FALSE(host->HasProcedure(u"v1"));
    EXPECT_TRUE(host->SavedState().isEmpty());
}

TEST_F(HostTest, LetStateWithTwoParametersIsCalledWithoutArguments) {
    AddModule("m", "Sub letState(x, y)\r\nEnd Sub\r\n");
    host->ApplyChanges();
    EXPECT_EQ(written,
              "Microsoft VBScript runtime error at line: 1 column: 1\r\n"
              "Wrong number of arguments or invalid property assignment\r\n\r\n");
}

TEST_F(HostTest, ErrorReportLayout) {
    // The engine's notification makes the report; the failed operation's own report, made after
    // the error was cleared, is CR LF alone.
    AddModule("m", "a = 1\r\nb = 2\r\nc = )\r\n");
    host->ApplyChanges();
    EXPECT_EQ(written,
              "Microsoft VBScript compilation error at line: 3 column: 5\r\n"
              "c = )\r\n"
              "Expected expression\r\n"
              "\r\n");
    written.clear();
    EXPECT_EQ(Eval("#x = 1 / 0"), "");
    EXPECT_EQ(Eval("#=Null"), "");  // the conversion to text fails
    EXPECT_EQ(written,
              "Microsoft VBScript runtime error at line: 1 column: 1\r\nDivision by zero\r\n\r\n"
              "Microsoft VBScript runtime error\r\nInvalid use of Null\r\n");
}

TEST_F(HostTest, RunawayCodeIsStoppedAndTheSessionGoesOn) {
    host->SC().setTimeout(std::chrono::milliseconds(100));
    AddModule("spin", "Do\r\nLoop\r\n");
    host->ApplyChanges();
    EXPECT_NE(written.find("runtime error"), std::string::npos) << written;
    written.clear();
    EXPECT_EQ(Eval("kill #=target"), "kill \r\n");  // the module never finished loading
    EXPECT_EQ(Eval("#While True : Wend"), "");
    EXPECT_NE(written.find("runtime error"), std::string::npos);
    EXPECT_EQ(Eval("#=1+1"), "2");
    session.EvaluateCommand("look\r\n", nullptr);
    EXPECT_EQ(sent.back(), "look\r\n");
}

TEST_F(HostTest, ReloadAskedForByAScriptWaitsUntilItsLineHasRun) {
    const std::string path = WriteFile("m.krs", "Sub v1\r\nEnd Sub\r\n");
    host->AddModule("m", path, true);
    host->ApplyChanges();
    WriteFile("m.krs",
              "Sub v2\r\nEnd Sub\r\nSub onLoad\r\n Session.EvaluateCommand \"loaded\"\r\n"
              "End Sub\r\n");
    // v1 is still there for the rest of the line that asked for the reload.
    EXPECT_EQ(Eval("#Session.CmdHandler.Script.ApplyChanges : v1"), "");
    EXPECT_EQ(written, "");
    EXPECT_TRUE(host->HasProcedure(u"v2"));
    EXPECT_FALSE(host->HasProcedure(u"v1"));
    EXPECT_EQ(Eval("#Set h = Session.CmdHandler.Script : h.State = h.State"), "");
    EXPECT_EQ(written, "");
    EXPECT_EQ(sent, (std::vector<std::string>{"loaded"}));
}

TEST_F(HostTest, StateCarriesModulesAndLanguageAndCallsOnSaveAndOnLoad) {
    AddModule("a", "Sub onSave\r\n Session.EvaluateCommand \"saved\"\r\nEnd Sub\r\n");
    AddModule("b", "Sub onLoad\r\n Session.EvaluateCommand \"loaded\"\r\nEnd Sub\r\n");
    host->AddModule("c", "%SessionPath%\\missing.krs", false);
    host->ApplyChanges();
    const std::vector<std::uint8_t> state = host->State();
    EXPECT_EQ(sent, (std::vector<std::string>{"saved"}));

    Session other;
    std::vector<std::string> otherSent;
    other.SetConnectedWithoutSocket([&](std::string_view b) { otherSent.emplace_back(b); });
    ScriptHandler& copy = InstallHeadlessScriptHost(other);
    copy.SetState(state);
    ASSERT_EQ(copy.ModuleCount(), 3);
    EXPECT_EQ(copy.Module(1).name, "b");
    EXPECT_EQ(copy.Module(2).fileName, "%SessionPath%\\missing.krs");
    EXPECT_FALSE(copy.Module(2).enabled);
    EXPECT_EQ(copy.Language, "VBScript");
    EXPECT_EQ(otherSent, (std::vector<std::string>{"loaded"}));

    // A block that is not one changes nothing.
    EXPECT_THROW(copy.SetState({1, 2, 3}), Error);
    EXPECT_EQ(copy.ModuleCount(), 3);
}

}  // namespace
}  // namespace kestrune::test

namespace kestrune::test {
namespace {

// A module answers the server's out-of-band data: Char.Vitals with a command, the prompt with a
// GMCP message, an MSDP variable by echoing it back; MSSP values are read by name.
TEST_F(ScriptFixture, ProtocolEventsReachTheModules) {
    AddModule("vitals",
              "Sub OnGMCP(Package, Data)\r\n"
              "  If Package = \"Char.Vitals\" Then Session.EvaluateCommand \"quaff \" & Data\r\n"
              "End Sub\r\n"
              "Sub OnPrompt(Text)\r\n"
              "  Session.SendGMCP \"Core.Ping\"\r\n"
              "  Session.Terminal.AddToAnsiBuffer \"[\" & Text & \"|\" & "
              "Session.ServerInfo(\"NAME\") & \"]\"\r\n"
              "End Sub\r\n"
              "Sub OnMSDP(Name, Value)\r\n"
              "  Session.SendMSDP Name, Value\r\n"
              "End Sub\r\n");
    host->ApplyChanges();
    const std::string iac = "\xff";
    session.ReceiveData(iac + "\xfb\xc9" + iac + "\xfb\x45" + iac + "\xfb\x46" + iac +
                        "\xfa\x46\x01NAME\x02Test MUD" + iac + "\xf0" + iac +
                        "\xfa\xc9"
                        "Char.Vitals {\"hp\":3}" +
                        iac + "\xf0" + "hp> " + iac + "\xf9" + iac +
                        "\xfa\x45\x01HP\x02"
                        "3" +
                        iac + "\xf0");
    ASSERT_EQ(sent.size(), 7u);
    EXPECT_EQ(sent[0], iac + "\xfd\xc9");
    EXPECT_TRUE(sent[1].starts_with(iac + "\xfa\xc9"
                                          "Core.Hello {\"client\":\"Kestrune\""));
    EXPECT_EQ(sent[2], iac + "\xfd\x45");
    EXPECT_EQ(sent[3], iac + "\xfd\x46");
    EXPECT_EQ(sent[4], "quaff {\"hp\":3}");
    EXPECT_EQ(sent[5], iac +
                           "\xfa\xc9"
                           "Core.Ping" +
                           iac + "\xf0");
    EXPECT_EQ(sent[6], iac +
                           "\xfa\x45\x01HP\x02"
                           "3" +
                           iac + "\xf0");
    EXPECT_EQ(session.Terminal().LiveRowText(session.Terminal().Cursor().row),
              "quaff {\"hp\":3}hp> [hp> |Test MUD]");  // the echo, the prompt, the script
}

}  // namespace
}  // namespace kestrune::test

namespace kestrune::test {
namespace {

// Without GA or EOR nothing is guessed on the screen: a line left open when the input goes quiet
// is offered to OnPrompt once, a finished line or one already offered is not.
TEST_F(ScriptFixture, QuietInputOffersTheOpenLineToOnPrompt) {
    AddModule(
        "prompt",
        "Dim seen\r\nSub OnPrompt(Text)\r\n  seen = seen & \"[\" & Text & \"]\"\r\nEnd Sub\r\n");
    host->ApplyChanges();
    session.ReceiveData("Welcome\r\nLogin: ");
    session.InputQuiet();
    session.InputQuiet();
    session.ReceiveData("bob\r\n");
    session.InputQuiet();
    session.ReceiveData("Pass");
    session.ReceiveData("word: ");
    session.InputQuiet();
    EXPECT_EQ(Eval("#=seen"), "[Login: ][Password: ]");
    EXPECT_EQ(session.Terminal().LiveRowText(session.Terminal().Cursor().row), "Password:");
    EXPECT_EQ(session.Terminal().Cursor().column, 10);
}

}  // namespace
}  // namespace kestrune::test
