// The library as scripts use it: each case is a small VBScript program whose Echo lines (or
// the number of the error that stopped it) are compared whole.

#include <gtest/gtest.h>

#include "LibraryHarness.h"
#include "vbscript/Engine.h"

namespace kestrune::vbscript {
namespace {

// `Echo a, b` appends "a b" as one line.
class Recorder : public Dispatch {
public:
    DispId memberId(std::u16string_view name) override {
        return namesEqual(name, u"Echo") ? 1 : kUnknownMember;
    }
    Variant invoke(DispId, InvokeKind, Args& args) override {
        std::u16string line;
        for (std::size_t i = 0; i < args.size(); ++i) {
            line += (i > 0 ? u" " : u"") + toStringOrEmpty(args[i]);
        }
        lines.push_back(testing::narrow(line));
        return {};
    }
    std::vector<std::string> lines;
};

struct ScriptCase {
    const char* name;
    const char16_t* code;
    const char* expected;  // the Echo lines joined by "\n", then "error N" when it failed
};

std::string run(const char16_t* code, Engine& engine) {
    Ref<Recorder> out = makeRef<Recorder>();
    engine.addObject(u"Out", out, true);
    bool ok = engine.addCode(code);
    std::string text;
    for (const std::string& line : out->lines) {
        text += (text.empty() ? "" : "\n") + line;
    }
    if (!ok) {
        text += (text.empty() ? "error " : "\nerror ") + std::to_string(engine.error().number);
    }
    return text;
}

void runScripts(const std::vector<ScriptCase>& cases) {
    for (const ScriptCase& c : cases) {
        Engine engine;
        EXPECT_EQ(run(c.code, engine), c.expected) << c.name;
    }
}

TEST(LibraryScripts, StringsAndArrays) {
    runScripts({
        {"split, join and bounds",
         u"a = Split(\"x,y,,z\", \",\")\nEcho UBound(a), a(3), Join(a, \"+\")", "3 z x+y++z"},
        {"empty split", u"a = Split(\"\")\nEcho UBound(a), LBound(a), IsArray(a)", "-1 0 True"},
        {"mid loop",
         u"s = \"abc\"\nFor i = Len(s) To 1 Step -1: r = r & Mid(s, i, 1): Next\nEcho r", "cba"},
        {"text compare",
         u"Echo InStr(1, \"Hello\", \"LL\", vbTextCompare), InStr(\"Hello\", \"LL\")", "3 0"},
        {"replace with omitted middle arguments", u"Echo Replace(\"a.b.c\", \".\", \"-\", , 1)",
         "a-b.c"},
        {"left of an empty string", u"s = \"\"\nEcho Left(s, Len(s) - 1)", "error 5"},
        {"null propagates through string functions",
         u"x = Null\nEcho IsNull(Left(x, 1)), IsNull(Trim(x)), IsNull(x & \"\")",
         "True True False"},
        {"hex of integer literals", u"Echo Hex(-1), Hex(255), Hex(-32769)", "FFFF FF FFFF7FFF"},
        {"chr and asc", u"Echo Asc(Chr(200)), AscW(ChrW(8364)), Len(vbCrLf)", "200 8364 2"},
        {"array of mixed values",
         u"a = Array(1, \"two\", Null)\nEcho TypeName(a), VarType(a), IsNull(a(2))",
         "Variant() 8204 True"},
        {"filter", u"Echo Join(Filter(Array(\"ab\", \"cd\", \"ad\"), \"a\"), \",\")", "ab,ad"},
        {"wrong argument count", u"Echo Len()", "error 450"},
        {"type mismatch", u"Echo UBound(5)", "error 13"},
    });
}

TEST(LibraryScripts, NumbersDatesAndFormats) {
    runScripts({
        {"banker's rounding", u"Echo Round(2.5), Round(3.5), CInt(2.5), CLng(-3.5)", "2 4 2 -4"},
        {"int and fix", u"Echo Int(-2.5), Fix(-2.5), TypeName(Int(2))", "-3 -2 Integer"},
        {"format number with omitted arguments",
         u"Echo FormatNumber(-1234.5, 1, , vbTrue), FormatNumber(0.5, 2, vbFalse)",
         "(1,234.5) .50"},
        {"format currency and percent", u"Echo FormatCurrency(3), FormatPercent(0.125, 1)",
         "$3.00 12.5%"},
        {"date arithmetic",
         u"d = DateSerial(2024, 1, 31)\nEcho DateAdd(\"m\", 1, d), DateDiff(\"d\", d, #3/1/2024#)",
         "2/29/2024 30"},
        {"date parts",
         u"d = #8/15/2024 1:04:05 PM#\nEcho Year(d), Month(d), Day(d), Hour(d), Weekday(d), "
         u"WeekdayName(Weekday(d))",
         "2024 8 15 13 5 Thursday"},
        {"format date time",
         u"Echo FormatDateTime(#8/15/2024 13:04#, vbShortTime), FormatDateTime(#8/15/2024#, "
         u"vbLongDate)",
         "13:04 Thursday, August 15, 2024"},
        {"bad interval", u"Echo DateAdd(\"z\", 1, Now)", "error 5"},
        {"random sequence", u"Echo Rnd, Rnd(-1), Rnd(-1) = Rnd(-1), Rnd(0) = Rnd(0)",
         "0.7055475 0.224007 True True"},
        {"sqr of a negative", u"On Error Resume Next\nx = Sqr(-1)\nEcho Err.Number", "5"},
    });
}

TEST(LibraryScripts, Classes) {
    runScripts({
        {"dictionary default item and for each",
         u"Set d = CreateObject(\"Scripting.Dictionary\")\nd(\"b\") = 1\nd.Add \"a\", 2\n"
         u"d(\"b\") = d(\"b\") + 10\nFor Each k In d: Echo k, d(k): Next\nEcho d.Count",
         "b 11\na 2\n2"},
        {"dictionary read adds the key",
         u"Set d = CreateObject(\"Scripting.Dictionary\")\nx = d(\"missing\")\nEcho "
         u"d.Exists(\"missing\"), IsEmpty(x), d.Count",
         "True True 1"},
        {"dictionary duplicate key",
         u"Set d = CreateObject(\"Scripting.Dictionary\")\nd.Add 1, 1\nOn Error Resume Next\nd.Add "
         u"1, 2\nEcho Err.Number",
         "457"},
        {"dictionary of objects",
         u"Set d = CreateObject(\"Scripting.Dictionary\")\nSet d(\"re\") = New "
         u"RegExp\nd(\"re\").Pattern = \"x\"\nEcho d(\"re\").Test(\"axb\")",
         "True"},
        {"dictionary keys and items",
         u"Set d = CreateObject(\"Scripting.Dictionary\")\nd.CompareMode = vbTextCompare\nd(\"A\") "
         u"= 1\nd(\"a\") = 2\n"
         u"d.Key(\"A\") = \"Z\"\nEcho Join(d.Keys, \",\"), Join(d.Items, \",\")",
         "Z 2"},
        {"regexp for each over matches",
         u"Set re = New RegExp\nre.Pattern = \"(\\w+)@(\\w+)\"\nre.Global = True\n"
         u"For Each m In re.Execute(\"a@b, c@d\")\nEcho m.FirstIndex, m.Value, "
         u"m.SubMatches(1)\nNext",
         "0 a@b b\n5 c@d d"},
        {"regexp replace",
         u"Set re = New RegExp\nre.Pattern = \"(\\d+)\"\nre.Global = True\nEcho "
         u"re.Replace(\"a1b22\", \"<$1>\")",
         "a<1>b<22>"},
        {"regexp bad pattern",
         u"Set re = New RegExp\nre.Pattern = \"[\"\nOn Error Resume Next\nx = re.Test(\"a\")\nEcho "
         u"Err.Number",
         "5017"},
        {"default members chain",
         u"Set re = New RegExp\nre.Pattern = \"(b+)\"\nSet ms = re.Execute(\"abbc\")\n"
         u"Echo ms.Count, ms(0), ms(0).SubMatches(0), TypeName(ms), TypeName(ms(0))",
         "1 bb bb IMatchCollection2 IMatch2"},
        {"vartype looks at the default property",
         u"Set re = New RegExp\nre.Pattern = \"a\"\nSet d = "
         u"CreateObject(\"Scripting.Dictionary\")\n"
         u"Echo VarType(re.Execute(\"a\")(0)), VarType(d), VarType(re), VarType(Nothing)",
         "8 9 9 9"},
        {"built-in objects check access and argument counts alike, Err too",
         u"On Error Resume Next\nSet d = CreateObject(\"Scripting.Dictionary\")\nSet re = New "
         u"RegExp\nd.Add(1, 2) = 3\nr = Err.Number & \" \" & d.Count\nErr.Clear\n"
         u"re.Test(\"a\") = 1\nr = r & \" \" & Err.Number\nErr.Clear\n"
         u"x = re.Pattern(1)\nr = r & \" \" & Err.Number\nErr.Clear\n"
         u"Err.Clear = 1\nr = r & \" \" & Err.Number\nErr.Clear\n"
         u"x = Err.Description(1)\nr = r & \" \" & Err.Number\nErr.Clear\nEcho r",
         "450 0 450 450 450 450"},
        {"errors carry their descriptions",
         u"On Error Resume Next\nSet d = CreateObject(\"Scripting.Dictionary\")\nd.Remove \"x\"\n"
         u"Echo Err.Number, Err.Description\nErr.Clear\nd.Add 1, 1\nd.Add 1, 1\nEcho "
         u"Err.Description",
         "32811 Element not found\nThis key is already associated with an element of this "
         "collection"},
        {"removing an entry releases its object at once",
         u"Class Item\nPublic N\nSub Class_Terminate\nEcho \"bye \" & N\nEnd Sub\nEnd Class\n"
         u"Set d = CreateObject(\"Scripting.Dictionary\")\nFor i = 1 To 3\nSet t = New Item\nt.N = "
         u"i\n"
         u"Set d(i) = t\nNext\nSet t = Nothing\nd.Remove 2\nEcho \"removed\"\nd.RemoveAll\nEcho "
         u"d.Count",
         "bye 2\nremoved\nbye 1\nbye 3\n0"},
        {"built-ins read ByRef arguments without changing them",
         u"Sub Show(ByRef s)\nEcho Len(s), UCase(s), Replace(s, \"a\", \"o\")\nEnd Sub\nx = "
         u"\"banana\"\nShow x\nEcho x",
         "6 BANANA bonono\nbanana"},
        {"unknown prog id", u"Set x = CreateObject(\"Word.Application\")", "error 429"},
    });
}

TEST(LibraryScripts, TextFilesRoundTrip) {
    std::string dir = ::testing::TempDir();
    std::u16string file = widen(dir) + u"kestrune_library_script.txt";
    std::u16string code =
        u"Set fso = CreateObject(\"Scripting.FileSystemObject\")\n"
        u"p = \"" +
        file +
        u"\"\n"
        u"Set f = fso.CreateTextFile(p, True)\nf.WriteLine \"one\"\nf.Write \"two\"\nf.Close\n"
        u"Set f = fso.OpenTextFile(p, 8)\nf.WriteLine\nf.Close\n"
        u"Set f = fso.OpenTextFile(p)\nDo Until f.AtEndOfStream\nEcho f.Line & \":\" & "
        u"f.ReadLine\nLoop\n"
        u"f.Close\nfso.DeleteFile p\nEcho fso.FileExists(p), fso.GetFileName(p)\n"
        u"On Error Resume Next\nSet f = fso.OpenTextFile(p)\nEcho Err.Number";
    Engine engine;
    EXPECT_EQ(run(code.c_str(), engine), "1:one\n2:two\nFalse kestrune_library_script.txt\n53");
}

TEST(LibraryScripts, DialogsReachTheHost) {
    Engine engine;
    std::vector<std::u16string> prompts;
    engine.host().msgBox = [&](const std::u16string& prompt, int, const std::u16string&) {
        prompts.push_back(prompt);
        return 6;  // vbYes
    };
    engine.host().inputBox = [&](const std::u16string& prompt, const std::u16string&,
                                 const std::u16string&) -> std::optional<std::u16string> {
        prompts.push_back(prompt);
        return std::nullopt;
    };
    EXPECT_EQ(run(u"If MsgBox(\"Go?\", vbYesNo) = vbYes Then Echo \"yes\"\n"
                  u"Echo IsEmpty(InputBox(\"Name?\"))",
                  engine),
              "yes\nTrue");
    EXPECT_EQ(prompts, (std::vector<std::u16string>{u"Go?", u"Name?"}));
}

}  // namespace
}  // namespace kestrune::vbscript
