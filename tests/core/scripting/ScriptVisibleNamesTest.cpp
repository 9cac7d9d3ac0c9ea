// The names scripts see for the objects they reach and for the errors they catch. Scripts test
// these strings (`If TypeName(x) = "frmSession"`, `If Err.Source = "AliasCollection"`), so they
// stay as they are whatever the C++ classes behind them are called.

#include <string>

#include "ScriptFixture.h"

namespace kestrune::test {
namespace {

class ScriptVisibleNamesTest : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        AddModule("names",
                  "Class Tracker\r\nEnd Class\r\n"
                  "Function Raised(code)\r\n"
                  "    On Error Resume Next\r\n"
                  "    ExecuteGlobal code\r\n"
                  "    Raised = Err.Number & \"|\" & Err.Source\r\n"
                  "End Function\r\n");
        host->ApplyChanges();
        Run("Session.CmdHandler.Aliases.Add \"k\", \"k\", \"kill\", False, True, True");
        Run("Session.CmdHandler.Actions.Add \"hp\", \"HP\", \"rest\", False, True, True");
        Run("Session.CmdHandler.Substitutes.Add \"s\", \"a\", \"b\", False, True, True");
        Run("Set re = New RegExp : re.Pattern = \"(a)(x)?\" : Set ms = re.Execute(\"a\")");
        Run("Set fso = CreateObject(\"Scripting.FileSystemObject\")");
        Run("Set stream = fso.CreateTextFile(\"" + (dir / "out.txt").string() + "\")");
    }

    void Run(const std::string& line) {
        written.clear();
        EXPECT_EQ(Eval("#" + line), "") << line;
        EXPECT_EQ(written, "") << "while running " << line;
    }
};

TEST_F(ScriptVisibleNamesTest, TypeNamesOfEveryObjectScriptsReach) {
    struct Case {
        const char* expression;
        const char* typeName;
    };
    const Case cases[] = {
        {"Session", "frmSession"},
        {"Session.Terminal", "VT100"},
        {"Session.CmdHandler", "CommandHandler"},
        {"Session.CmdHandler.Aliases", "ICollection"},
        {"Session.CmdHandler.Actions", "ICollection"},
        {"Session.CmdHandler.Substitutes", "ICollection"},
        {"Session.CmdHandler.Aliases(0)", "ICollectionItem"},
        {"Session.CmdHandler.Actions(0)", "ICollectionItem"},
        {"Session.CmdHandler.Substitutes(0)", "ICollectionItem"},
        {"Session.KeyBindings", "KeyBindingCollection"},
        {"Session.CmdHandler.Script", "ScriptHandler"},
        {"Session.CmdHandler.Script.Scripts", "ScriptCollection"},
        {"Application", "frmMain"},
        {"Application.Sessions", "SessionCollection"},
        {"Application.Sessions(0)", "frmSession"},
        {"Application.Media", "MediaHandler"},
        {"Application.Media.Music", "KestruneMediaPlayer"},
        {"Application.Media.Sound", "KestruneMediaPlayer"},
        {"Err", "ErrObject"},
        {"re", "IRegExp2"},
        {"CreateObject(\"VBScript.RegExp\")", "IRegExp2"},
        {"ms", "IMatchCollection2"},
        {"ms(0)", "IMatch2"},
        {"ms(0).SubMatches", "ISubMatches"},
        {"CreateObject(\"Scripting.Dictionary\")", "Dictionary"},
        {"fso", "FileSystemObject"},
        {"stream", "TextStream"},
        {"GetRef(\"Raised\")", "Object"},
        {"New Tracker", "Tracker"},
        {"Nothing", "Nothing"},
    };
    for (const Case& c : cases) {
        written.clear();
        EXPECT_EQ(Eval(std::string("#=TypeName(") + c.expression + ")"), c.typeName)
            << c.expression << written;
    }
}

TEST_F(ScriptVisibleNamesTest, ErrorNumbersAndSourcesScriptsCatch) {
    const std::string runtime = "Microsoft VBScript runtime error";
    const std::string compile = "Microsoft VBScript compilation error";
    const std::string unwritable = (dir / "no-such-folder" / "s.xml").string();
    struct Case {
        std::string statement;
        std::int32_t number;
        std::string source;
    };
    const Case cases[] = {
        {"x = 1 / 0", 11, runtime},
        {"x = 1 +", 1002, compile},
        {"Session.NoSuchThing", 438, runtime},
        {"Session.Connect 1", 450, runtime},
        {"Session.Terminal.Color(16) = 0", 9, runtime},
        {"x = CreateObject(\"No.Such\")", 429, runtime},
        {"Session.ShowOptions 7", 5, "frmSession.ShowOptions"},
        {"x = Session.CmdHandler.Aliases(5)", 9, "AliasCollection"},
        {"x = Session.CmdHandler.Actions(5)", 9, "ActionCollection"},
        {"x = Session.CmdHandler.Substitutes(5)", 9, "SubstituteCollection"},
        {"Session.CmdHandler.Aliases(0).Pattern = \"(\"", static_cast<std::int32_t>(0x8004000Au),
         "Alias"},
        {"Session.CmdHandler.Actions(0).Pattern = \"(\"", static_cast<std::int32_t>(0x8004000Au),
         "Action"},
        {"Session.CmdHandler.Substitutes(0).Pattern = \"(\"",
         static_cast<std::int32_t>(0x8004000Au), "Substitute"},
        {"x = Session.KeyBindings.ItemCommand(0, 0)", 9, "KeyBindingCollection"},
        {"x = Session.CmdHandler.Script.Scripts.ItemName(5)", 9, "ScriptCollection"},
        {"Session.CmdHandler.Script.Scripts.State = Array(1, 2, 3)", 5, "PropertyBag"},
        {"Session.FileName = \"" + unwritable + "\" : x = Session.Save()",
         static_cast<std::int32_t>(0x80040066u), "clsUserSettings"},
        {"Application.OpenFile \"x.xml\"", 17, "Application"},
        {"Application.NewSession", 17, "Application"},
        {"Set d = CreateObject(\"Scripting.Dictionary\") : d.Add 1, 1 : d.Add 1, 2", 457, runtime},
        {"re.Pattern = \"(\" : x = re.Test(\"a\")", 5017, runtime},
        {"x = fso.OpenTextFile(\"" + (dir / "missing.txt").string() + "\")", 53, runtime},
        {"x = stream.ReadLine", 54, runtime},
        {"Err.Raise vbObjectError + 7, \"Hunt\"", static_cast<std::int32_t>(0x80040007u), "Hunt"},
    };
    for (const Case& c : cases) {
        std::string quoted;
        for (char ch : c.statement)
            quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        written.clear();
        EXPECT_EQ(Eval("#=Raised(\"" + quoted + "\")"), std::to_string(c.number) + "|" + c.source)
            << c.statement << written;
    }
}

}  // namespace
}  // namespace kestrune::test
