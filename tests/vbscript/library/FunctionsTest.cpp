// Built-in functions called directly, one table per group: arguments and the expected
// "TypeName:text" or error number, as Windows VBScript 5.8 gives them.

#include <gtest/gtest.h>

#include <set>

#include "LibraryHarness.h"

namespace kestrune::vbscript {
namespace {

using testing::call;

struct Case {
    const char* name;
    std::vector<Variant> args;
    const char* expected;
};

void runTable(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(call(c.name, c.args), c.expected) << c.name << " case " << (&c - cases.data());
    }
}

const Variant kNull = Variant::null();
const Variant kMissing = Variant::missing();

Variant date(double serial) {
    return Variant::date(serial);
}

TEST(StringFunctions, Table) {
    runTable({
        {"Len", {u"abc"}, "Long:3"},
        {"Len", {kNull}, "Null"},
        {"Len", {12.5}, "Long:4"},
        {"Len", {Variant()}, "Long:0"},
        {"LenB", {u"ab"}, "Long:4"},
        {"AscB", {u"\u20ac"}, "Byte:172"},
        {"Left", {u"abc", 2}, "String:ab"},
        {"Left", {u"abc", 5}, "String:abc"},
        {"Left", {u"abc", -1}, "error 5"},
        {"Left", {kNull, 1}, "Null"},
        {"Left", {u"abc", kNull}, "error 94"},
        {"Left", {u"abc"}, "error 450"},
        {"Right", {u"abc", 2}, "String:bc"},
        {"Mid", {u"abcdef", 2, 3}, "String:bcd"},
        {"Mid", {u"abc", 2}, "String:bc"},
        {"Mid", {u"abc", 5}, "String:"},
        {"Mid", {u"abc", 0}, "error 5"},
        {"InStr", {u"abcabc", u"c"}, "Long:3"},
        {"InStr", {4, u"abcabc", u"c"}, "Long:6"},
        {"InStr", {1, u"ABC", u"b", 1}, "Long:2"},
        {"InStr", {1, u"ABC", u"b"}, "Long:0"},
        {"InStr", {u"abc", u""}, "Long:1"},
        {"InStr", {5, u"abc", u"c"}, "Long:0"},
        {"InStr", {0, u"abc", u"a"}, "error 5"},
        {"InStr", {kNull, u"a"}, "Null"},
        {"InStr", {1, u"abc", u"a", 3}, "error 5"},
        {"InStrRev", {u"abcabc", u"c"}, "Long:6"},
        {"InStrRev", {u"abcabc", u"c", 5}, "Long:3"},
        {"InStrRev", {u"abcabc", u"bc", 3}, "Long:2"},
        {"InStrRev", {u"ABCABC", u"b", -1, 1}, "Long:5"},
        {"InStrRev", {u"ABCABC", u"b", 4, 1}, "Long:2"},
        {"InStrRev", {u"ab", u"ABC", -1, 1}, "Long:0"},
        {"InStr", {4, u"abcABC", u"c", 1}, "Long:6"},
        {"InStr", {1, u"ab", u"ABC", 1}, "Long:0"},
        {"InStrRev", {u"abc", u"", 2}, "Long:2"},
        {"InStrRev", {u"abc", u"a", 0}, "error 5"},
        {"Replace", {u"aXbXc", u"X", u"-"}, "String:a-b-c"},
        {"Replace", {u"aXbXc", u"x", u"-", 1, -1, 1}, "String:a-b-c"},
        {"Replace", {u"aXbXc", u"X", u"-", 3}, "String:b-c"},
        {"Replace", {u"aXbXc", u"X", u"-", 1, 1}, "String:a-bXc"},
        {"Replace", {u"aaa", u"a", u"aa"}, "String:aaaaaa"},
        {"Replace", {u"abc", u"", u"-"}, "String:abc"},
        {"Replace", {u"abc", u"b", u""}, "String:ac"},
        {"Replace", {u"abc", u"b", u"x", 4}, "String:"},
        {"Replace", {u"abc", u"b", u"x", 0}, "error 5"},
        {"Replace", {kNull, u"b", u"x"}, "error 94"},
        {"Trim", {u"  a b  "}, "String:a b"},
        {"LTrim", {u"  a "}, "String:a "},
        {"RTrim", {u" a  "}, "String: a"},
        {"Trim", {u"\ta\t"}, "String:\ta\t"},
        {"UCase",
         {u"stra\u00dfe \u00e9 \u0161 \u00ff"},
         "String:STRA\\u00DFE \\u00C9 \\u0160 \\u0178"},
        {"LCase", {u"\u00c0B\u0416"}, "String:\\u00E0b\\u0436"},
        {"UCase", {kNull}, "Null"},
        {"Space", {3}, "String:   "},
        {"Space", {-1}, "error 5"},
        {"Space", {(1 << 28) + 1}, "error 14"},  // beyond the longest string built
        {"String", {(1 << 28) + 1, u"a"}, "error 14"},
        {"String", {3, u"xy"}, "String:xxx"},
        {"String", {3, 65}, "String:AAA"},
        {"String", {2, 321}, "String:AA"},
        {"String", {2, u""}, "error 5"},
        {"StrComp", {u"a", u"B"}, "Integer:1"},
        {"StrComp", {u"a", u"B", 1}, "Integer:-1"},
        {"StrComp", {u"a", u"a"}, "Integer:0"},
        {"StrComp", {kNull, u"a"}, "Null"},
        {"StrReverse", {u"abc"}, "String:cba"},
        {"StrReverse", {kNull}, "error 94"},
        {"Asc", {u"A"}, "Integer:65"},
        {"Asc", {u"\u20ac"}, "Integer:128"},
        {"Asc", {u""}, "error 5"},
        {"AscW", {u"\u20ac"}, "Integer:8364"},
        {"AscW", {u"\uffff"}, "Integer:-1"},
        {"Chr", {65}, "String:A"},
        {"Chr", {128}, "String:\\u20AC"},
        {"Chr", {256}, "error 5"},
        {"ChrW", {-1}, "String:\\uFFFF"},
        {"ChrW", {65536}, "error 5"},
        {"Escape", {u"a b+c/\u00e9\u20ac"}, "String:a%20b+c/%E9%u20AC"},
        {"Unescape", {u"%41%u20AC%zz%4"}, "String:A\\u20AC%zz%4"},
    });
}

TEST(StringFunctions, ArraysInAndOut) {
    Context ctx;
    auto array = [&](std::vector<Variant> items) {
        Args a(items.data(), items.size());
        return findBuiltinFunction(u"Array")->fn(ctx, a);
    };
    runTable({
        {"Join", {array({u"a", u"b"}), u"-"}, "String:a-b"},
        {"Join", {array({1, kNull, 2.5})}, "String:1  2.5"},
        {"Join", {array({})}, "String:"},
        {"Join", {u"x"}, "error 13"},
        {"Split", {u"a,b,,c", u","}, "Variant():a|b||c"},
        {"Split", {u""}, "Variant():"},
        {"Split", {u"a b c", u" ", 2}, "Variant():a|b c"},
        {"Split", {u"aXbxc", u"x", -1, 1}, "Variant():a|b|c"},
        {"Split", {u"abc", u""}, "Variant():abc"},
        {"Split", {u"a,b", u",", -2}, "error 5"},
        {"Filter", {array({u"apple", u"banana", u"cherry"}), u"an"}, "Variant():banana"},
        {"Filter",
         {array({u"apple", u"banana", u"cherry"}), u"AN", false, 1},
         "Variant():apple|cherry"},
        {"Filter", {u"apple", u"a"}, "error 13"},
    });
}

TEST(ConversionFunctions, Table) {
    runTable({
        {"CInt", {2.5}, "Integer:2"},
        {"CInt", {3.5}, "Integer:4"},
        {"CInt", {u"12"}, "Integer:12"},
        {"CInt", {40000}, "error 6"},
        {"CInt", {kNull}, "error 94"},
        {"CLng", {-2.5}, "Long:-2"},
        {"CBool", {u"True"}, "Boolean:True"},
        {"CBool", {0}, "Boolean:False"},
        {"CBool", {u"x"}, "error 13"},
        {"CDbl", {u"1.5"}, "Double:1.5"},
        {"CStr", {true}, "String:True"},
        {"CByte", {256}, "error 6"},
        {"CCur", {1.23456}, "Currency:1.2346"},
        {"CDate", {u"1/2/2003"}, "Date:1/2/2003"},
        {"CSng", {1.5}, "Single:1.5"},
        {"Int", {-2.5}, "Double:-3"},
        {"Fix", {-2.5}, "Double:-2"},
        {"Int", {u"3.7"}, "Double:3"},
        {"Int", {float{2.5f}}, "Single:2"},
        {"Int", {kNull}, "Null"},
        {"Int", {Variant()}, "Integer:0"},
        {"Int", {date(2.75)}, "Date:1/1/1900"},
        {"Round", {2.5}, "Double:2"},
        {"Round", {3.5}, "Double:4"},
        {"Round", {-2.5}, "Double:-2"},
        {"Round", {1.2345, 2}, "Double:1.23"},
        {"Round", {0.125, 2}, "Double:0.12"},
        {"Round", {std::int16_t{7}}, "Integer:7"},
        {"Round", {1, -1}, "error 5"},
        {"Round", {kNull}, "Null"},
        {"Hex", {std::int16_t{255}}, "String:FF"},
        {"Hex", {std::int16_t{-1}}, "String:FFFF"},
        {"Hex", {-1}, "String:FFFFFFFF"},
        {"Hex", {1.5}, "String:2"},
        {"Hex", {kNull}, "Null"},
        {"Hex", {Variant()}, "String:0"},
        {"Hex", {4294967296.0}, "error 6"},
        {"Oct", {8}, "String:10"},
        {"Oct", {std::int16_t{-1}}, "String:177777"},
    });
}

TEST(MathFunctions, Table) {
    runTable({
        {"Abs", {-3}, "Long:3"},
        {"Abs", {std::int16_t{-32768}}, "Long:32768"},
        {"Abs", {u"-2.5"}, "Double:2.5"},
        {"Abs", {kNull}, "Null"},
        {"Sqr", {16}, "Double:4"},
        {"Sqr", {-1}, "error 5"},
        {"Log", {0}, "error 5"},
        {"Exp", {0}, "Double:1"},
        {"Exp", {1000}, "error 6"},
        {"Cos", {0}, "Double:1"},
        {"Atn", {u"x"}, "error 13"},
        {"Sgn", {-2.5}, "Integer:-1"},
        {"Sgn", {0}, "Integer:0"},
        {"Sgn", {kNull}, "error 94"},
        {"Sqr", {kNull}, "error 94"},
    });
}

TEST(MathFunctions, RndFollowsTheEnginesGenerator) {
    Context ctx;
    // The first values of an un-randomized run and of Rnd(-1) are the Windows engine's.
    EXPECT_EQ(call(ctx, "Rnd", {}), "Single:0.7055475");
    EXPECT_EQ(call(ctx, "Rnd", {0}), "Single:0.7055475");
    EXPECT_EQ(call(ctx, "Rnd", {}), "Single:0.533424");
    EXPECT_EQ(call(ctx, "Rnd", {-1}), "Single:0.224007");
    EXPECT_EQ(call(ctx, "Rnd", {-1}), "Single:0.224007");
    std::string next = call(ctx, "Rnd", {1});
    EXPECT_NE(next, "Single:0.224007");
}

TEST(DateFunctions, Table) {
    runTable({
        {"DateAdd", {u"m", 1, u"1/31/2024"}, "Date:2/29/2024"},
        {"DateAdd", {u"h", 25, u"1/1/2024"}, "Date:1/2/2024 1:00:00 AM"},
        {"DateAdd", {u"x", 1, u"1/1/2024"}, "error 5"},
        {"DateAdd", {u"yyyy", 1, kNull}, "Null"},
        {"DateAdd", {u"d", 1, u"12/31/9999"}, "error 5"},
        {"DateAdd", {u"d", 1, u"not a date"}, "error 13"},
        {"DateDiff", {u"d", u"1/1/2024", u"3/1/2024"}, "Long:60"},
        {"DateDiff", {u"ww", u"1/5/2024", u"1/7/2024"}, "Long:1"},
        {"DateDiff", {u"ww", u"1/5/2024", u"1/7/2024", 2}, "Long:0"},
        {"DateDiff", {u"yyyy", u"12/31/2023", u"1/1/2024"}, "Long:1"},
        {"DateDiff", {u"n", u"1/1/2024 10:59:59", u"1/1/2024 11:00:00"}, "Long:1"},
        {"DateDiff", {u"d", kNull, u"1/1/2024"}, "Null"},
        {"DateDiff", {u"d", 1, 2, 8}, "error 5"},
        {"DateDiff", {u"s", u"1/1/100", u"12/31/9999"}, "error 6"},
        {"DatePart", {u"q", u"8/15/2024"}, "Integer:3"},
        {"DatePart", {u"ww", u"1/1/2021", 2, 2}, "Integer:53"},
        {"DatePart", {u"y", u"12/31/2024"}, "Integer:366"},
        {"DatePart", {u"w", u"8/15/2024", 2}, "Integer:4"},
        {"DateSerial", {2024, 2, 30}, "Date:3/1/2024"},
        {"DateSerial", {2024, 13, 1}, "Date:1/1/2025"},
        {"DateSerial", {24, 1, 1}, "Date:1/1/2024"},
        {"DateSerial", {10000, 1, 1}, "error 5"},
        {"TimeSerial", {25, 0, 0}, "Date:12/31/1899 1:00:00 AM"},
        {"TimeSerial", {13, 30, 0}, "Date:1:30:00 PM"},
        {"TimeSerial", {0, -1, 0}, "Date:12/29/1899 11:59:00 PM"},
        {"DateValue", {u"1/2/2003 10:30"}, "Date:1/2/2003"},
        {"TimeValue", {u"1/2/2003 10:30 PM"}, "Date:10:30:00 PM"},
        {"DateValue", {u"soon"}, "error 13"},
        {"Year", {u"8/15/2024"}, "Integer:2024"},
        {"Month", {u"8/15/2024"}, "Integer:8"},
        {"Day", {u"8/15/2024"}, "Integer:15"},
        {"Day", {kNull}, "Null"},
        {"Weekday", {u"8/15/2024"}, "Integer:5"},
        {"Weekday", {u"8/15/2024", 2}, "Integer:4"},
        {"Hour", {u"13:04:05"}, "Integer:13"},
        {"Minute", {u"13:04:05"}, "Integer:4"},
        {"Second", {u"13:04:05"}, "Integer:5"},
        {"WeekdayName", {1}, "String:Sunday"},
        {"WeekdayName", {1, true, 2}, "String:Mon"},
        {"WeekdayName", {8}, "error 5"},
        {"MonthName", {2}, "String:February"},
        {"MonthName", {12, true}, "String:Dec"},
        {"MonthName", {13}, "error 5"},
    });
}

TEST(DateFunctions, ClockFunctionsAgree) {
    Context ctx;
    Args none;
    double now = toDate(findBuiltinFunction(u"Now")->fn(ctx, none));
    double today = toDate(findBuiltinFunction(u"Date")->fn(ctx, none));
    double time = toDate(findBuiltinFunction(u"Time")->fn(ctx, none));
    double timer = toDouble(findBuiltinFunction(u"Timer")->fn(ctx, none));
    EXPECT_GT(today, 45000);  // after 2023
    EXPECT_NEAR(now, today + time, 2.0 / 86400);
    EXPECT_NEAR(timer, time * 86400, 2.0);
    EXPECT_EQ(findBuiltinFunction(u"Date")->fn(ctx, none).type(), VarType::Date);
}

TEST(FormatFunctions, Table) {
    runTable({
        {"FormatNumber", {1234.567}, "String:1,234.57"},
        {"FormatNumber", {0.5, 1, 0}, "String:.5"},
        {"FormatNumber", {-1, 0, kMissing, -1}, "String:(1)"},
        {"FormatNumber", {1234, 0, kMissing, kMissing, 0}, "String:1234"},
        {"FormatNumber", {1234, -1, -2, -2, -2}, "String:1,234.00"},
        {"FormatNumber", {u"x"}, "error 13"},
        {"FormatNumber", {1, -2}, "error 5"},
        {"FormatNumber", {kNull}, "error 13"},
        {"FormatDateTime", {kNull}, "error 13"},
        {"FormatCurrency", {-1234.5}, "String:($1,234.50)"},
        {"FormatCurrency", {-1234.5, 2, -1, 0}, "String:-$1,234.50"},
        {"FormatPercent", {0.25}, "String:25.00%"},
        {"FormatPercent", {1e307}, "error 6"},
        {"FormatPercent", {u"0.5", 0}, "String:50%"},
        {"FormatDateTime", {u"8/15/2024 13:04:05", 1}, "String:Thursday, August 15, 2024"},
        {"FormatDateTime", {u"8/15/2024 13:04:05", 2}, "String:8/15/2024"},
        {"FormatDateTime", {u"8/15/2024 13:04:05", 3}, "String:1:04:05 PM"},
        {"FormatDateTime", {u"8/15/2024 13:04:05", 4}, "String:13:04"},
        {"FormatDateTime", {u"8/15/2024 13:04:05"}, "String:8/15/2024 1:04:05 PM"},
        {"FormatDateTime", {u"8/15/2024", 5}, "error 5"},
    });
}

TEST(InspectionFunctions, Table) {
    Context ctx;
    Args none;
    Variant empty = findBuiltinFunction(u"Array")->fn(ctx, none);
    runTable({
        {"VarType", {u"a"}, "Integer:8"},
        {"VarType", {empty}, "Integer:8204"},
        {"VarType", {kNull}, "Integer:1"},
        {"VarType", {std::uint8_t{1}}, "Integer:17"},
        {"TypeName", {1.5}, "String:Double"},
        {"TypeName", {Variant::nothing()}, "String:Nothing"},
        {"IsEmpty", {Variant()}, "Boolean:True"},
        {"IsEmpty", {u""}, "Boolean:False"},
        {"IsNull", {kNull}, "Boolean:True"},
        {"IsNumeric", {u" 1e3 "}, "Boolean:True"},
        {"IsNumeric", {u"&H10"}, "Boolean:True"},
        {"IsNumeric", {u"abc"}, "Boolean:False"},
        {"IsNumeric", {Variant()}, "Boolean:True"},
        {"IsNumeric", {kNull}, "Boolean:False"},
        {"IsNumeric", {date(1)}, "Boolean:False"},
        {"IsNumeric", {empty}, "Boolean:False"},
        {"IsDate", {u"1/2/2003"}, "Boolean:True"},
        {"IsDate", {u"hello"}, "Boolean:False"},
        {"IsDate", {date(1)}, "Boolean:True"},
        {"IsDate", {12}, "Boolean:False"},
        {"IsArray", {empty}, "Boolean:True"},
        {"IsObject", {Variant::nothing()}, "Boolean:True"},
        {"IsObject", {1}, "Boolean:False"},
        {"Array", {1, u"b"}, "Variant():1|b"},
        {"UBound", {empty}, "Long:-1"},
        {"LBound", {empty}, "Long:0"},
        {"UBound", {empty, 2}, "error 9"},
        {"UBound", {u"x"}, "error 13"},
    });
    Ref<ArrayData> grid = makeRef<ArrayData>();
    grid->bounds = {{1, 3}, {0, 5}};
    grid->items.resize(15);
    EXPECT_EQ(call("UBound", {Variant(grid)}), "Long:3");
    EXPECT_EQ(call("UBound", {Variant(grid), 2}), "Long:4");
    EXPECT_EQ(call("LBound", {Variant(grid), 1}), "Long:1");
    Ref<ArrayData> undimensioned = makeRef<ArrayData>();
    EXPECT_EQ(call("UBound", {Variant(undimensioned)}), "error 9");
}

TEST(HostFunctions, Table) {
    runTable({
        {"RGB", {255, 128, 0}, "Long:33023"},
        {"RGB", {300, 0, 0}, "Long:255"},
        {"RGB", {-1, 0, 0}, "error 5"},
        {"ScriptEngine", {}, "String:VBScript"},
        {"ScriptEngineMajorVersion", {}, "Long:5"},
        {"ScriptEngineMinorVersion", {}, "Long:8"},
        {"GetLocale", {}, "Long:1033"},
        {"SetLocale", {u"de-de"}, "Long:1033"},
        {"CreateObject", {u"Nope.Nope"}, "error 429"},
        {"CreateObject", {u"scripting.dictionary"}, "Dictionary"},
        {"CreateObject", {u"RegExp"}, "error 429"},
        {"GetObject", {u"winmgmts:"}, "error 429"},
        {"MsgBox", {u"no host"}, "Integer:1"},
        {"InputBox", {u"no host"}, "Empty"},
    });
}

TEST(HostFunctions, DialogsGoThroughTheHostCallbacks) {
    Context ctx;
    std::vector<std::string> calls;
    ctx.host.msgBox = [&](const std::u16string& prompt, int buttons, const std::u16string& title) {
        calls.push_back(testing::narrow(prompt) + "/" + std::to_string(buttons) + "/" +
                        testing::narrow(title));
        return 7;  // vbNo
    };
    ctx.host.inputBox = [&](const std::u16string& prompt, const std::u16string& title,
                            const std::u16string& deflt) -> std::optional<std::u16string> {
        calls.push_back(testing::narrow(prompt) + "/" + testing::narrow(title) + "/" +
                        testing::narrow(deflt));
        if (deflt == u"cancel")
            return std::nullopt;
        return deflt + u"!";
    };
    EXPECT_EQ(testing::call(ctx, "MsgBox", {u"Quit?", 4 + 32, u"Game"}), "Integer:7");
    EXPECT_EQ(testing::call(ctx, "MsgBox", {42}), "Integer:7");
    EXPECT_EQ(testing::call(ctx, "InputBox", {u"Name", kMissing, u"Bob"}), "String:Bob!");
    EXPECT_EQ(testing::call(ctx, "InputBox", {u"Name", u"T", u"cancel"}), "Empty");
    EXPECT_EQ(calls, (std::vector<std::string>{"Quit?/36/Game", "42/0/VBScript",
                                               "Name/VBScript/Bob", "Name/T/cancel"}));
}

TEST(Constants, ValuesAndTypes) {
    auto constant = [](std::u16string_view name) {
        const BuiltinConstant* row = findBuiltinConstant(name);
        return row ? testing::describe(row->value.toVariant()) : std::string("missing");
    };
    EXPECT_EQ(constant(u"VBCRLF"), "String:\r\n");
    EXPECT_EQ(constant(u"vbNullChar"), std::string("String:") + std::string(1, '\0'));
    EXPECT_EQ(constant(u"vbObjectError"), "Long:-2147221504");
    EXPECT_EQ(constant(u"vbRed"), "Long:255");
    EXPECT_EQ(constant(u"vbTextCompare"), "Integer:1");
    EXPECT_EQ(constant(u"vbUseDefault"), "Integer:-2");
    EXPECT_EQ(constant(u"vbFirstFourDays"), "Integer:2");
    EXPECT_EQ(constant(u"vbMsgBoxSetForeground"), "Long:65536");
    // Every name appears once.
    std::set<std::u16string> names;
    for (const BuiltinConstant& c : builtinConstants()) {
        EXPECT_TRUE(names.insert(lowerName(widen(c.name))).second) << c.name;
    }
    std::set<std::u16string> functions;
    for (const BuiltinFunction& f : builtinFunctions()) {
        EXPECT_TRUE(functions.insert(lowerName(widen(f.name))).second) << f.name;
        EXPECT_LE(f.minArgs, f.maxArgs) << f.name;
    }
}

}  // namespace
}  // namespace kestrune::vbscript
