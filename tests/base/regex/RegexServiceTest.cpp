#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/regex/RegexService.h"

using kestrune::regex::RegexError;
using kestrune::regex::RegExp;
using kestrune::regex::RegExp16;

namespace {

using Groups = std::vector<std::optional<std::string>>;
constexpr auto unset = std::nullopt;

struct MatchCase {
    const char* pattern;
    std::string text;
    bool ignoreCase;
    bool multiline;
    bool matches;
    std::size_t firstIndex;
    std::string value;
    Groups groups;
};

class Dialect : public testing::TestWithParam<MatchCase> {};

TEST_P(Dialect, FirstMatchOfTheByteForm) {
    const MatchCase& c = GetParam();
    RegExp re;
    re.SetPattern(c.pattern);
    re.SetIgnoreCase(c.ignoreCase);
    re.SetMultiline(c.multiline);
    auto matches = re.Execute(c.text);
    ASSERT_EQ(matches.Count(), c.matches ? 1u : 0u);
    if (!c.matches)
        return;
    const auto& m = matches.Item(0);
    EXPECT_EQ(m.FirstIndex, c.firstIndex);
    EXPECT_EQ(m.Value, c.value);
    EXPECT_EQ(m.Length, c.value.size());
    EXPECT_EQ(m.SubMatches, c.groups);
}

// The first search of a pattern is interpreted and later ones run JIT-compiled code: both must
// find the same match.
TEST_P(Dialect, LaterSearchesFindTheSameMatch) {
    const MatchCase& c = GetParam();
    RegExp re;
    re.SetPattern(c.pattern);
    re.SetIgnoreCase(c.ignoreCase);
    re.SetMultiline(c.multiline);
    const auto first = re.Execute(c.text);
    for (int i = 0; i < 2; ++i) {
        auto later = re.Execute(c.text);
        ASSERT_EQ(later.Count(), first.Count());
        if (first.Count() == 0)
            continue;
        EXPECT_EQ(later.Item(0).FirstIndex, first.Item(0).FirstIndex);
        EXPECT_EQ(later.Item(0).Value, first.Item(0).Value);
        EXPECT_EQ(later.Item(0).SubMatches, first.Item(0).SubMatches);
    }
}

const std::string esc = "\x1B";

INSTANTIATE_TEST_SUITE_P(
    Cases, Dialect,
    testing::Values(
        // classes and escapes of the dialect
        MatchCase{R"(\d+)", "hp 123/456", false, false, true, 3, "123", {}},
        MatchCase{R"(\w+)", "--caf\u00E9--", false, false, true, 2, "caf", {}},  // \w is ASCII
        MatchCase{R"(a\sb)", "a\vb", false, false, true, 0, "a\vb", {}},
        MatchCase{R"(\x41\u0042)", "xAB", false, false, true, 1, "AB", {}},
        MatchCase{R"(\u20AC)", "5 \u20AC", false, false, true, 2, "\u20AC", {}},
        MatchCase{R"(\u4E00)", "anything", false, false, false, 0, "", {}},
        MatchCase{R"([\u4E00x])", "yx", false, false, true, 1, "x", {}},
        MatchCase{R"(\xZZ)", "xZZ", false, false, true, 0, "xZZ", {}},    // not hex: literal x
        MatchCase{R"(\q\A\z)", "qAz", false, false, true, 0, "qAz", {}},  // identity escapes
        MatchCase{R"(\v)", "\x0B", false, false, true, 0, "\x0B", {}},    // \v is VT only
        MatchCase{R"(\v)", "\n", false, false, false, 0, "", {}},
        MatchCase{R"(\cM)", "\r", false, false, true, 0, "\r", {}},
        MatchCase{R"([[:alpha:]]+)", "[:a]]", false, false, true, 2, "a]]", {}},  // no POSIX
        MatchCase{R"([\x80-\x9F])", "\u20AC", false, false, false, 0, "", {}},    // U+0080..9F
        MatchCase{R"([\u0150-\u0170]+)",
                  "x\u0160\u0152\u0161",
                  false,
                  false,
                  true,
                  1,
                  "\u0160\u0152\u0161",
                  {}},
        MatchCase{"a[]b", "ab", false, false, false, 0, "", {}},
        MatchCase{"a[^]b", "a\nb", false, false, true, 0, "a\nb", {}},
        MatchCase{R"([\d-z]+)", "-9z", false, false, true, 0, "-9z", {}},
        MatchCase{R"([\b]x)", "\bx", false, false, true, 0, "\bx", {}},
        MatchCase{"a{,2}", "a{,2}", false, false, true, 0, "a{,2}", {}},  // not a quantifier
        // groups, alternation, laziness, back-references
        MatchCase{"(?:ab)+", "xababa", false, false, true, 1, "abab", {}},
        MatchCase{"a|ab", "ab", false, false, true, 0, "a", {}},  // ordered alternation
        MatchCase{"<.+?>", "<a><b>", false, false, true, 0, "<a>", {}},
        MatchCase{"foo(?=bar)", "foobaz foobar", false, false, true, 7, "foo", {}},
        MatchCase{"foo(?!bar)", "foobar foobaz", false, false, true, 7, "foo", {}},
        MatchCase{R"((\w)\1)", "abccd", false, false, true, 2, "cc", Groups{"c"}},
        MatchCase{R"((a)|(b))", "b", false, false, true, 0, "b", Groups{unset, "b"}},
        MatchCase{R"((a*)b)", "b", false, false, true, 0, "b", Groups{""}},
        MatchCase{R"((a)|b\1)", "b", false, false, true, 0, "b", Groups{unset}},  // unset ref: ""
        MatchCase{R"(\12)", "\n", false, false, true, 0, "\n", {}},               // octal, no group
        MatchCase{R"((a)\12)", "aa2", false, false, true, 0, "aa2", Groups{"a"}},  // \1 then "2"
        // line ends and anchors
        MatchCase{"a.c", "a\nc", false, false, false, 0, "", {}},
        MatchCase{"a.c", "a\rc", false, false, true, 0, "a\rc", {}},
        MatchCase{"x$", "x\n", false, false, false, 0, "", {}},  // "$" only at the very end
        MatchCase{"^b$", "a\nb\nc", false, true, true, 2, "b", {}},
        MatchCase{"^b", "a\nb", false, false, false, 0, "", {}},
        MatchCase{"^$", "a\n", false, true, true, 2, "", {}},
        MatchCase{"^", "", false, false, true, 0, "", {}},  // empty pattern on empty text
        MatchCase{"x*", "", false, false, true, 0, "", {}},
        // letter case in Unicode; offsets are bytes of the UTF-8 text
        MatchCase{"CAF\u00C9", "un caf\u00E9", true, false, true, 3, "caf\u00E9", {}},
        MatchCase{"caf\u00E9", "CAF\u00C9", false, false, false, 0, "", {}},
        MatchCase{"[\u00E0-\u00E9]", "\u00C9", true, false, true, 0, "\u00C9", {}},
        MatchCase{"\u0161\u00FF", "\u0160\u0178", true, false, true, 0, "\u0160\u0178", {}},
        MatchCase{"x\u00FF", "x\u0178", true, false, true, 0, "x\u0178", {}},
        MatchCase{R"(\w)", "\u00C9a", true, false, true, 2, "a", {}},
        // a rule written for Windows-1252 text means the same characters; and beyond them
        MatchCase{"\u20AC", "5 \u20AC", false, false, true, 2, "\u20AC", {}},
        MatchCase{R"(\u20AC\d)", "\u20AC5", false, false, true, 0, "\u20AC5", {}},
        MatchCase{
            "[\u00E0-\u00FF]+", "CAF\u00E9\u00FF!", false, false, true, 3, "\u00E9\u00FF", {}},
        MatchCase{"[\u00E0-\u00FF]", "\u0416", false, false, false, 0, "", {}},
        MatchCase{"\u00E9", "\u00C9", true, false, true, 0, "\u00C9", {}},
        MatchCase{"\u00C9t\u00C9", "\u00E9t\u00E9", true, false, true, 0, "\u00E9t\u00E9", {}},
        MatchCase{"\u0416\u0436", "x\u0436\u0416", true, false, true, 1, "\u0436\u0416", {}},
        MatchCase{R"(\u0416)", "\u0436", true, false, true, 0, "\u0436", {}},
        MatchCase{"\u0416", "\u0436", false, false, false, 0, "", {}},
        MatchCase{"a.b", "a\u2603b", false, false, true, 0, "a\u2603b", {}},  // "." a character
        MatchCase{R"(\w+)", "\u0416ab", false, false, true, 2, "ab", {}},
        MatchCase{"\U0001F600+",
                  "x\U0001F600\U0001F600",
                  false,
                  false,
                  true,
                  1,
                  "\U0001F600\U0001F600",
                  {}},
        // the ANSI token the rules substitute for "\a"
        MatchCase{R"((?:\x1B\[[\d;]*\w))",
                  "x" + esc + "[1;31mred",
                  false,
                  false,
                  true,
                  1,
                  esc + "[1;31m",
                  {}}));

TEST(Dialect, PatternsTheDialectRejectsFailAtFirstUse) {
    for (const char* bad : {"(", "a)", "*a", "a**", "a+*", "a{2}{3}", "(?<=a)b", "(?<n>a)", "(?i)a",
                            "[a", "[z-a]", "a{3,1}", "^*", "\\", "a++", "(?P<x>a)"}) {
        RegExp re;
        re.SetPattern(bad);  // setting never fails
        EXPECT_THROW(re.Execute("Syntax check"), RegexError) << bad;
        EXPECT_THROW(re.Test("x"), RegexError) << bad;
        EXPECT_THROW(re.Replace("x", "y"), RegexError) << bad;
        RegExp16 wide;
        wide.SetPattern(std::u16string(bad, bad + std::char_traits<char>::length(bad)));
        EXPECT_THROW(wide.Execute(u"x"), RegexError) << bad;
    }
}

TEST(Dialect, ARejectedPatternNamesItsFaultAndTheObjectRecovers) {
    RegExp re;
    re.SetPattern("(abc");
    try {
        re.Execute("abc");
        FAIL() << "no error";
    } catch (const RegexError& e) {
        EXPECT_NE(std::string(e.what()).find("Syntax error"), std::string::npos) << e.what();
    }
    re.SetPattern("(abc)");
    EXPECT_EQ(re.Execute("xabc").Item(0).FirstIndex, 1u);
}

TEST(Dialect, RunawayBacktrackingEndsWithAnError) {
    RegExp re;
    re.SetPattern("(a+)+[bc]");
    std::string text(40, 'a');
    EXPECT_THROW(re.Test(text), RegexError);
}

TEST(Dialect, RunawayBacktrackingEndsWithAnErrorOnceCompiledToo) {
    RegExp re;
    re.SetPattern("(a+)+[bc]");
    EXPECT_TRUE(re.Test("ab"));
    EXPECT_TRUE(re.Test("aac"));
    EXPECT_THROW(re.Test(std::string(40, 'a')), RegexError);
    EXPECT_TRUE(re.Test("ab"));  // the error leaves the object usable
}

struct GlobalCase {
    const char* pattern;
    std::string text;
    std::vector<std::pair<std::size_t, std::string>> matches;
};

TEST(Dialect, GlobalExecuteListsEveryMatchAndStepsOverEmptyOnes) {
    const GlobalCase cases[] = {
        {"orc", "an orc and an orc", {{3, "orc"}, {14, "orc"}}},
        {"a*", "baa", {{0, ""}, {1, "aa"}, {3, ""}}},
        {"^", "x\ny", {{0, ""}}},
        {"x", "yyy", {}},
    };
    for (const auto& c : cases) {
        RegExp re;
        re.SetPattern(c.pattern);
        re.SetGlobal(true);
        std::vector<std::pair<std::size_t, std::string>> got;
        for (const auto& m : re.Execute(c.text))
            got.emplace_back(m.FirstIndex, m.Value);
        EXPECT_EQ(got, c.matches) << c.pattern;
    }
}

// Patterns share one match data per thread: a pattern with more groups than any before it, used
// between the searches of others, leaves their groups intact, in both forms.
TEST(Dialect, PatternsOfEveryGroupCountTakeTurnsAndKeepTheirGroups) {
    RegExp one;
    one.SetPattern("(\\w+) hits");
    RegExp many;
    many.SetPattern("(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)(m)(n)(o)(p)(q)(r)(s)(t)(u)(v)(w)(x)");
    RegExp none;
    none.SetPattern("orc");
    RegExp16 wide;
    wide.SetPattern(u"(\\d)(\\d)(\\d)(\\d)(\\d)(\\d)(\\d)(\\d)(\\d)(\\d)(\\d)(\\d)(\\d)(\\d)(x)");
    for (int round = 0; round < 3; ++round) {  // the third search of each runs JIT code
        const auto hit = one.Execute("The orc hits you");
        ASSERT_EQ(hit.Count(), 1u);
        EXPECT_EQ(hit.Item(0).SubMatches, Groups{"orc"});
        const auto letters = many.Execute("abcdefghijklmnopqrstuvwx");
        ASSERT_EQ(letters.Count(), 1u);
        ASSERT_EQ(letters.Item(0).SubMatches.size(), 24u);
        EXPECT_EQ(letters.Item(0).SubMatches[23], "x");
        EXPECT_EQ(none.Execute("an orc").Item(0).FirstIndex, 3u);
        const auto digits = wide.Execute(u"12345678901234x");
        ASSERT_EQ(digits.Count(), 1u);
        EXPECT_EQ(digits.Item(0).SubMatches[13], u"4");
        EXPECT_EQ(digits.Item(0).SubMatches[14], u"x");
    }
}

struct ReplaceCase {
    const char* pattern;
    bool global;
    const char* text;
    const char* replacement;
    const char* expected;
};

TEST(Dialect, ReplaceUsesTheVBScriptReplacementSyntax) {
    const ReplaceCase cases[] = {
        {"(\\w+) (\\w+)", false, "hello world", "$2 $1", "world hello"},
        {"o", false, "foo", "0", "f0o"},
        {"o", true, "foo", "0", "f00"},
        {"b", false, "abc", "[$`|$&|$']", "a[a|b|c]c"},
        {"b", false, "abc", "$$", "a$c"},
        {"b", false, "abc", "$0$5$", "a$0$5$c"},   // no such groups: the text stays
        {"(a)(b)?", false, "a", "[$1$2]", "[a]"},  // unmatched group inserts nothing
        {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", false, "abcdefghijk", "$11-$10-$1", "k-j-a"},
        {"(a)", false, "a", "$10", "a0"},  // $1 then "0" when there is no group 10
        {"x*", true, "ab", "-", "-a-b-"},
        {"q", true, "abc", "-", "abc"},
    };
    for (const auto& c : cases) {
        RegExp re;
        re.SetPattern(c.pattern);
        re.SetGlobal(c.global);
        EXPECT_EQ(re.Replace(c.text, c.replacement), c.expected) << c.pattern << " " << c.text;
    }
}

TEST(Dialect, FlagsTakeEffectOnTheNextUse) {
    RegExp re;
    re.SetPattern("^B");
    EXPECT_FALSE(re.Test("a\nb"));
    re.SetIgnoreCase(true);
    re.SetMultiline(true);
    EXPECT_TRUE(re.Test("a\nb"));
    RegExp copy = re;
    copy.SetMultiline(false);
    EXPECT_FALSE(copy.Test("a\nb"));
    EXPECT_TRUE(re.Test("a\nb"));
}

TEST(Utf16, OffsetsCountCodeUnitsAndCasesFoldAcrossUnicode) {
    RegExp16 re;
    re.SetIgnoreCase(true);
    re.SetPattern(u"\u00c4(.)\u0434");  // Ä, any character, д
    auto m = re.Execute(u"x\U0001F600\u00e4\U0001F600\u0414");
    ASSERT_EQ(m.Count(), 1u);
    EXPECT_EQ(m.Item(0).FirstIndex, 3u);  // the emoji before is two units
    EXPECT_EQ(m.Item(0).Length, 4u);
    EXPECT_EQ(m.Item(0).SubMatches.at(0), std::u16string(u"\U0001F600"));
}

TEST(Utf16, SameDialectAsTheByteForm) {
    RegExp16 re;
    re.SetPattern(u"(\\w+)\\s(\\d)|(x)");
    auto m = re.Execute(u"caf\u00e9 abc 7");
    ASSERT_EQ(m.Count(), 1u);
    EXPECT_EQ(m.Item(0).Value, u"abc 7");
    EXPECT_EQ(m.Item(0).SubMatches,
              (std::vector<std::optional<std::u16string>>{u"abc", u"7", std::nullopt}));
    re.SetPattern(u"\\u20AC\\x80");
    EXPECT_TRUE(re.Test(u"\u20AC\u0080"));
}

TEST(Utf16, LoneSurrogatesAndEmptyMatchesDoNotBreakTheScan) {
    RegExp16 re;
    re.SetPattern(u"b|");
    re.SetGlobal(true);
    std::u16string text = u"a";
    text += char16_t(0xD800);
    text += u"b\U0001F600";
    std::vector<std::size_t> starts;
    for (const auto& m : re.Execute(text))
        starts.push_back(m.FirstIndex);
    EXPECT_EQ(starts, (std::vector<std::size_t>{0, 1, 2, 3, 5}));
    EXPECT_EQ(re.Replace(u"\U0001F600", u"-"), u"-\U0001F600-");
}

TEST(RequiredLiterals, KnowsWhichPatternsStayOnOneLine) {
    struct Case {
        const char* pattern;
        bool singleLine;
    };
    const Case cases[] = {
        {"^You have (\\d+) gold coins\\.$", true},
        {"The (?:\\w+ )?(?:orc|rat) hits", true},
        {"a.b[^\\n]c\\S(?=\\s)", true},
        {"a\\sb", false},
        {"a\\nb", false},
        {"a[^x]b", false},
        {"a[\\s\\S]b", false},
        {"a\\Wb|c", false},
        {"(a)\\1", false},  // a back-reference is not looked into
        {"(?:k|k\\s+([^\\n]*))", false},
    };
    for (const auto& c : cases) {
        RegExp re;
        re.SetPattern(c.pattern);
        EXPECT_EQ(re.RequiredLiterals().singleLine, c.singleLine) << c.pattern;
    }
}

// Bytes that are no UTF-8 are never handed to PCRE2 as if they were: they match nothing, not even
// ".", and a match never takes them in; the text around them is searched as usual.
TEST(ByteForm, MalformedBytesAreABarrierNoMatchCrosses) {
    struct Case {
        const char* pattern;
        std::string text;
        std::vector<std::string> values;
    };
    const Case cases[] = {
        {"b+",
         "a\xFF"
         "bb\xC3",
         {"bb"}},
        {".", "\xC3\xE9", {}},
        {"a.*", "xa\xE2\x82z", {"a"}},
        {"[^x]", "\x80", {}},
        {"\u00E9+", "\xE9\u00E9\u00E9\xE9", {"\u00E9\u00E9"}},
    };
    for (const auto& c : cases) {
        RegExp re;
        re.SetPattern(c.pattern);
        re.SetGlobal(true);
        std::vector<std::string> values;
        for (const auto& m : re.Execute(c.text))
            values.push_back(m.Value);
        EXPECT_EQ(values, c.values) << c.pattern;
    }
}

TEST(RequiredLiterals, NamesWhatEveryMatchContainsAndWhere) {
    struct Case {
        const char* pattern;
        std::vector<std::string> literals;
        std::optional<std::size_t> offset;
    };
    const std::optional<std::size_t> unbounded;
    const Case cases[] = {
        {"You are hungry", {"You are hungry"}, 0},
        {"^(\\w+) tells you '(.*)'$", {" tells you '"}, unbounded},
        {"^Grim tells you", {"Grim tells you"}, 0},
        {"orc|troll|goblin", {"orc", "troll", "goblin"}, 0},
        {"(?:You|She) hit", {"You hit", "She hit"}, 0},
        {"(?:k|k\\s+([^\\n]*))", {"k"}, 0},
        {"a*b", {"b"}, unbounded},
        // A bound in bytes: each of the three characters before the literal may take four.
        {"x.{2}yz", {"yz"}, 12},
        {"(?:ab|c)\\d?(?:hello|world)", {"hello", "world"}, 12},
        {"\u00E9t\u00E9", {"\u00E9t\u00E9"}, 0},
        {"\\d+", {}, unbounded},
        {"x|\\d", {}, unbounded},
        {"(?:\\x1B\\[[\\d;]*\\w)", {"\x1B["}, 0},
        {"gr[ae]y", {"gray", "grey"}, 0},
        {"ab{2}c", {"abbc"}, 0},
        {"(a)\\1zz", {"zz"}, unbounded},
    };
    for (const auto& c : cases) {
        RegExp re;
        re.SetPattern(c.pattern);
        EXPECT_EQ(re.RequiredLiterals().literals, c.literals) << c.pattern;
        EXPECT_EQ(re.RequiredLiterals().maxOffset, c.offset) << c.pattern;
    }
}

}  // namespace

namespace {

// Random patterns from the dialect's own characters: each one either works or is rejected with
// RegexError, and the byte and UTF-16 forms agree on every ASCII pattern and text.
TEST(Dialect, RandomPatternsNeverCrashAndBothFormsAgree) {
    static const char kPieces[][6] = {
        "a",   "b",    "\\n", "\\d",   "\\w", "\\s", "\\b", ".",  "*",  "+", "?", "{2}",
        "{1,", "}",    "(",   ")",     "(?:", "(?=", "(?!", "[",  "]",  "^", "$", "|",
        "\\1", "\\x4", "1",   "\\u00", "-",   "\\",  "\\c", "??", "*?", " "};
    std::uint32_t state = 99;
    auto next = [&](std::uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    };
    const std::string text = "ab a1\nb  aab\\x41 [b]-ba";
    const std::u16string wide(text.begin(), text.end());
    int accepted = 0;
    for (int i = 0; i < 4000; ++i) {
        std::string pattern;
        for (std::uint32_t n = 1 + next(8); n > 0; --n)
            pattern += kPieces[next(sizeof kPieces / sizeof *kPieces)];
        RegExp narrow;
        RegExp16 utf16;
        narrow.SetPattern(pattern);
        utf16.SetPattern(std::u16string(pattern.begin(), pattern.end()));
        narrow.SetGlobal(true);
        utf16.SetGlobal(true);
        bool multiline = next(2) == 0;
        narrow.SetMultiline(multiline);
        utf16.SetMultiline(multiline);
        std::vector<std::pair<std::size_t, std::size_t>> a, b;
        try {
            for (const auto& m : narrow.Execute(text))
                a.emplace_back(m.FirstIndex, m.Length);
        } catch (const RegexError&) {
            EXPECT_THROW(utf16.Execute(wide), RegexError) << pattern;
            continue;
        }
        ++accepted;
        for (const auto& m : utf16.Execute(wide))
            b.emplace_back(m.FirstIndex, m.Length);
        EXPECT_EQ(a, b) << pattern;
    }
    EXPECT_GT(accepted, 400) << accepted;  // the mix is not all syntax errors
}

}  // namespace
