#include <memory>

#include "ScriptFixture.h"
#include "core/commands/KeyBindingCollection.h"
#include "core/scripting/ApplicationPort.h"
#include "core/session/OpenSessionList.h"
#include "core/terminal/Terminal.h"

namespace kestrune::test {
namespace {

using ObjectModelTest = ScriptFixture;

// Runs one statement line and fails the test with the terminal's report when it errs.
#define RUN(line)                                             \
    do {                                                      \
        written.clear();                                      \
        EXPECT_EQ(Eval(std::string("#") + (line)), "");       \
        EXPECT_EQ(written, "") << "while running " << (line); \
    } while (0)

TEST_F(ObjectModelTest, SessionMembersResolveInAnyLetterCase) {
    RUN("Session.HOST = \"mud.example.org\" : session.port = 4000");
    RUN("Session.SessionName = \"Main\" : Session.JumpOnOutput = True");
    EXPECT_EQ(session.Host, "mud.example.org");
    EXPECT_EQ(session.Port, 4000);
    EXPECT_EQ(session.SessionName(), "Main");
    EXPECT_TRUE(session.JumpOnOutput);
    EXPECT_EQ(Eval("#=Session.Host & \":\" & Session.Port & \" \" & TypeName(Session)"),
              "mud.example.org:4000 frmSession");
    session.SetApplicationFolder("/opt/kestrune");
    EXPECT_EQ(Eval("#=Session.ExpandPath(\"%apppath%\\\\x.krs\")"), "/opt/kestrune/x.krs");
    EXPECT_EQ(Eval("#=Session.CollapsePath(\"/opt/kestrune/x.krs\")"), "%AppPath%/x.krs");
    EXPECT_EQ(Eval("#=Session.Save()"), "False");  // no file name and no dialog: nothing written
    EXPECT_EQ(Eval("#=Session.Terminal Is Session.Terminal"), "True");
}

TEST_F(ObjectModelTest, UnknownMembersAndWrongUseAreScriptErrors) {
    struct Case {
        const char* line;
        const char* description;
    };
    const Case cases[] = {
        {"Session.NoSuchThing", "Object doesn't support this property or method"},
        {"Session.Connect 1", "Wrong number of arguments or invalid property assignment"},
        {"Session.CmdHandler = 1", "Wrong number of arguments or invalid property assignment"},
        {"Session.CmdHandler.Aliases.Item(5).Name = \"x\"", "Subscript out of range"},
        {"Session.Terminal.Color(16) = 0", "Subscript out of range"},
        {"Application.OpenFile \"x.xml\"", "This program opens no other sessions"},
    };
    for (const Case& c : cases) {
        written.clear();
        Eval(std::string("#") + c.line);
        EXPECT_NE(written.find(c.description), std::string::npos) << c.line << " gave " << written;
    }
}

TEST_F(ObjectModelTest, RuleCollectionsAndTheirItems) {
    RUN("Session.CmdHandler.Aliases.Add \"k\", \"k *\", \"kill %1\", False, True, True");
    RUN("Session.CmdHandler.Actions.Add \"hp\", \"HP: (\\\\d+)\", \"rest\", False, True, False");
    RUN("Set k = Session.CmdHandler.Aliases(\"k\") : k.Command = \"hit %1\"");
    EXPECT_EQ(session.CmdHandler().EvaluateAlias("k orc\r\n", true, nullptr), "hit orc");
    EXPECT_EQ(
        Eval("#=Session.CmdHandler.Aliases.Count & Session.CmdHandler.Actions.GetIndex(\"hp\")"
             " & Session.CmdHandler.Substitutes.Count"),
        "100");
    RUN("For Each r In Session.CmdHandler.Actions : n = n & r.Pattern & \"|\" : Next");
    EXPECT_EQ(Eval("#=n & TypeName(k) & k.Simple"), "HP: (\\\\d+)|ICollectionItemTrue");

    // The item follows its rule, not its position, and fails once the rule is gone.
    RUN("Session.CmdHandler.Aliases.Add \"z\", \"z\", \"zz\", False, True, True");
    RUN("Session.CmdHandler.Aliases.Swap 0, 1");
    EXPECT_EQ(Eval("#=k.Name"), "k");
    RUN("Session.CmdHandler.Aliases.Remove \"k\"");
    written.clear();
    Eval("#=k.Name");
    EXPECT_NE(written.find("The rule of this object has been removed"), std::string::npos);
    EXPECT_EQ(session.CmdHandler().Aliases().Count(), 1);

    // A rule added after the removal may be allocated where the old one was; the held item must
    // not take it for its own.
    RUN("Set z = Session.CmdHandler.Aliases(\"z\") : Session.CmdHandler.Aliases.Remove \"z\"");
    RUN("Session.CmdHandler.Aliases.Add \"new\", \"q\", \"d\", False, True, False");
    written.clear();
    Eval("#=z.Name");
    EXPECT_NE(written.find("The rule of this object has been removed"), std::string::npos);

    // A rejected pattern is the rule's own error number.
    written.clear();
    Eval("#On Error Resume Next : Session.CmdHandler.Aliases(0).Pattern = \"(\" : e = Err.Number");
    EXPECT_EQ(Eval("#=Hex(e)"), "8004000A");
    EXPECT_EQ(written, "");  // an error the script handles itself is not reported
}

TEST_F(ObjectModelTest, KeyBindingsTerminalAndWalkLetters) {
    RUN("Session.KeyBindings.Add 65, 2, \"look\"");
    RUN("Session.KeyBindings.ItemCommand(65, 2) = \"score\"");
    EXPECT_EQ(session.KeyBindings().ItemCommand(65, 2), "score");
    EXPECT_EQ(Eval("#=Session.KeyBindings.ItemKeyCombination(0, -1) & Session.KeyBindings.Count"),
              "Ctrl+A1");
    RUN("Session.CmdHandler.WalkLetters = \"nsew\"");
    EXPECT_EQ(session.CmdHandler().EvaluateAlias("2n\r\n", true, nullptr), "n\r\nn\r\n");

    RUN("Session.Terminal.Color(1) = &HFF : Session.Terminal.TabWidth = 4");
    EXPECT_EQ(session.Terminal().Color(1), 0xFFu);
    EXPECT_EQ(session.Terminal().TabWidth, 4);
    EXPECT_EQ(Eval("#=Session.Terminal.AddToAnsiBuffer(Chr(27) & \"[1mbold\")"), "bold");
    EXPECT_EQ(Eval("#=Session.Terminal.LocalEcho"), "True");
}

TEST_F(ObjectModelTest, EvaluateCommandTakesAScriptMatchCollection) {
    RUN("Set re = New RegExp : re.Pattern = \"(\\\\w+) hits (\\\\w+)\"");
    RUN("Set m = re.Execute(\"the orc hits you\")");
    RUN("Session.EvaluateCommand \"say $1 and %2 in %0\", m");
    RUN("Session.EvaluateCommand \"plain\"");
    EXPECT_EQ(sent, (std::vector<std::string>{"say \"orc\" and you in orc hits you", "plain"}));
}

// Texts cross between the engine's UTF-16 and the core's UTF-8 as the characters they are: a
// script's snowman reaches the screen and the command handler as itself (the wire's code page,
// Windows-1252 for now, then has "?" for it), and the script sees the characters of core text.
TEST_F(ObjectModelTest, TextCrossesTheEngineBoundaryAsItsCharacters) {
    EXPECT_EQ(Eval("#=Session.Terminal.AddToAnsiBuffer(ChrW(9731) & ChrW(233) & \"\u20ac\")"),
              "\u2603\u00e9\u20ac");
    EXPECT_EQ(session.Terminal().LiveRowText(0), "\u2603\u00e9\u20ac");
    EXPECT_EQ(Eval("#=Len(\"\u2603\u00e9\") & \" \" & AscW(\"\u2603\") & \" \" & Asc(\"\u20ac\")"),
              "2 9731 128");
    EXPECT_EQ(Eval("#=ChrW(&HD83D) & ChrW(&HDE00) & \"|\" & ChrW(&HD800)"), "\U0001F600|\uFFFD");
    RUN("Session.CmdHandler.Aliases.Add \"snow\", \"^snow$\", \"say \" & ChrW(9731), False, True, "
        "False");
    EXPECT_EQ(session.CmdHandler().EvaluateAlias("snow\r\n", true, nullptr), "say \u2603");
    RUN("Session.EvaluateCommand \"say \" & ChrW(9731) & ChrW(233)");
    EXPECT_EQ(sent.back(), "say ?\xe9");
}

// kestrune-cli's Application.Media: sounds and music are taken and play nothing, files are found,
// and no program is started.
TEST_F(ObjectModelTest, HeadlessMediaPlaysNothingAndStartsNothing) {
    WriteFile("hit.wav", "RIFF");
    RUN("Application.Media.Beep 1 : Application.Media.PlayWAV \"hit.wav\"");
    RUN("Application.Media.Music.RequestPlay \"a.mid\", 1, 100, 1, False");
    RUN("Application.Media.Sound.Play : Application.Media.Sound.StopPlaying");
    EXPECT_EQ(Eval("#=Application.Media.FindRandomFile(\"" + (dir / "*.wav").string() + "\")"),
              (dir / "hit.wav").string());
    const std::filesystem::path marker = dir / "started";
    Eval("#Application.Media.RunShellCommand \"touch " + marker.string() + "\", 1");
    EXPECT_EQ(written, "Could not find program.\r\n");
    EXPECT_FALSE(std::filesystem::exists(marker));
    RUN("Application.Media.ShellOpen \"http://mud.example.org/\"");
}

TEST_F(ObjectModelTest, ScriptHostAndModulesThroughTheObjectModel) {
    AddModule("m", "Sub hello\r\nEnd Sub\r\n");
    host->ApplyChanges();
    EXPECT_EQ(
        Eval("#=Session.CmdHandler.Script.Scripts.Count & Session.CmdHandler.Script.Language"),
        "1VBScript");
    RUN("Session.CmdHandler.Script.Scripts.ItemEnabled(\"M\") = False");
    EXPECT_FALSE(host->Module(0).enabled);
    EXPECT_EQ(Eval("#=IsNull(Session.CmdHandler.Script.Evaluate(\"plain\"))"), "True");
    EXPECT_EQ(Eval("#=Session.CmdHandler.Script.Evaluate(\"x #=1+1\")"), "x 2\\r\\n");
    EXPECT_EQ(Eval("#=UBound(Session.CmdHandler.Script.State) > 0"), "True");
}

// Two sessions under one main window: each script can reach the other session, and keeps its
// object after that session has closed.
class TwoSessions : public ApplicationPort {
public:
    OpenSessionList& Sessions() override { return sessions; }
    MediaHandler* Media() override { return nullptr; }
    void OpenFile(const std::string& file) override { opened.push_back(file); }
    void NewSession() override { opened.push_back("<new>"); }
    int MsgBox(const std::string& prompt, int buttons, const std::string& title) override {
        opened.push_back(title + ": " + prompt + " " + std::to_string(buttons));
        return 6;  // vbYes
    }
    OpenSessionList sessions;
    std::vector<std::string> opened;
};

TEST(ApplicationObjectTest, SessionsOutliveNothingButStaySafe) {
    TwoSessions app;
    RecordingSession first;
    std::string& written = first.written;
    first.SetSessionName("First");
    ScriptHandler& host = InstallScriptHost(first, &app);
    app.sessions.Add(&first);
    auto second = std::make_unique<Session>();
    second->SetSessionName("Second");
    InstallScriptHost(*second, &app);
    app.sessions.Add(second.get());

    EXPECT_EQ(host.Evaluate("#Set other = Application.Sessions(\"second\")", nullptr), "");
    EXPECT_EQ(host.Evaluate("#=Application.Sessions.Count & Application.Sessions.GetIndex(other) & "
                            "Application.Sessions.GetIndex(Session) & other.SessionName",
                            nullptr),
              "210Second");
    EXPECT_EQ(host.Evaluate("#For Each s In Application.Sessions : n = n & s.SessionName : Next",
                            nullptr),
              "");
    EXPECT_EQ(host.Evaluate("#=n", nullptr), "FirstSecond");
    EXPECT_EQ(host.Evaluate("#Application.OpenFile \"a.xml\" : Application.NewSession", nullptr),
              "");
    EXPECT_EQ(
        host.Evaluate("#=MsgBox(\"Flee?\", vbYesNo, \"Hunt\") & IsEmpty(InputBox(\"x\"))", nullptr),
        "6True");
    EXPECT_EQ(app.opened, (std::vector<std::string>{"a.xml", "<new>", "Hunt: Flee? 4"}));
    EXPECT_EQ(host.Evaluate("#Set t = other.Terminal : Set al = other.CmdHandler.Aliases", nullptr),
              "");
    EXPECT_EQ(written, "");
    host.Evaluate("#x = Application.Media", nullptr);
    EXPECT_NE(written.find("Media is not available in this program"), std::string::npos);
    written.clear();

    app.sessions.Remove(second.get());
    second.reset();
    for (const char* line : {"#=other.SessionName", "#=t.LocalEcho", "#=al.Count"}) {
        written.clear();
        EXPECT_EQ(host.Evaluate(line, nullptr), "");
        EXPECT_NE(written.find("The session of this object has been closed"), std::string::npos)
            << line;
    }
    EXPECT_EQ(host.Evaluate("#=Application.Sessions.Count", nullptr), "1");
}

}  // namespace
}  // namespace kestrune::test

namespace kestrune::test {
namespace {

// JSON in and out: objects are dictionaries, arrays arrays from 0; the text round-trips, and
// text from a server (UTF-8 bytes, as OnGMCP hands it over) keeps its letters.
TEST_F(ScriptFixture, JsonParseAndJsonText) {
    RUN("Set j = "
        "Application.JsonParse(\"{\"\"hp\"\":7,\"\"exits\"\":[\"\"n\"\",\"\"s\"\"],\"\"ok\"\":true,"
        "\"\"x\"\":null,\"\"f\"\":1.5,\"\"big\"\":12345678901}\")");
    EXPECT_EQ(Eval("#=TypeName(j) & \" \" & j(\"hp\") & \" \" & j(\"exits\")(1) & \" \" & "
                   "UBound(j(\"exits\")) & \" \" & j(\"ok\") & \" \" & IsNull(j(\"x\")) & \" \" & "
                   "j(\"f\") & \" \" & TypeName(j(\"big\"))"),
              "Dictionary 7 s 1 True True 1.5 Double");
    EXPECT_EQ(Eval("#=Application.JsonText(j)"),
              R"({"big":12345678901.0,"exits":["n","s"],"f":1.5,"hp":7,"ok":true,"x":null})");
    EXPECT_EQ(Eval("#=Application.JsonText(Array(1, \"a\", Empty))"), R"([1,"a",null])");
    // "café" in the JSON text, the letter é out; back out as the same text.
    RUN("Set k = Application.JsonParse(\"{\"\"n\"\":\"\"caf\xc3\xa9\"\"}\")");
    EXPECT_EQ(Eval("#=k(\"n\")"), "caf\u00e9");
    EXPECT_EQ(Eval("#=Application.JsonText(k)"), "{\"n\":\"caf\xc3\xa9\"}");
    struct Case {
        const char* line;
        const char* description;
    };
    const Case cases[] = {
        {"x = Application.JsonParse(\"{broken\")", "parse error"},
        {"x = Application.JsonText(Session)", "Type mismatch"},
    };
    for (const Case& c : cases) {
        written.clear();
        Eval(std::string("#") + c.line);
        EXPECT_NE(written.find(c.description), std::string::npos) << c.line << " gave " << written;
    }
}

}  // namespace
}  // namespace kestrune::test
