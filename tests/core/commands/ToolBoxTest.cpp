#include <gtest/gtest.h>

#include "core/commands/MatchCollection.h"
#include "core/commands/ToolBox.h"

namespace kestrune {
namespace {

using namespace ToolBox;

MatchCollection matchOf(std::string value, std::vector<std::optional<std::string>> groups) {
    regex::Match m;
    m.Value = std::move(value);
    m.Length = m.Value.size();
    m.SubMatches = std::move(groups);
    MatchCollection c;
    c.Append(std::move(m));
    return c;
}

TEST(ToolBox, NormalizeLineBreaksLeavesOnlyCrLf) {
    EXPECT_EQ(NormalizeLineBreaks("a\nb\r\n"), "a\r\nb\r\n");
    EXPECT_EQ(NormalizeLineBreaks("a\rb\r\r\n\n"), "ab\r\n\r\n");
    EXPECT_EQ(NormalizeLineBreaks(""), "");
}

TEST(ToolBox, YesAndNo) {
    for (const char* yes : {"yes", " YES ", "Yes"})
        EXPECT_TRUE(IsYes(yes)) << yes;
    for (const char* no : {"no", "", "y", "yes.", "\tyes", "yess"})
        EXPECT_FALSE(IsYes(no)) << no;
    EXPECT_EQ(YesNo(true), "yes");
    EXPECT_EQ(YesNo(false), "no");
}

TEST(ToolBox, TranslatePatternReplacesOnlyTheEscapeToken) {
    const std::string ansi = "(?:\\x1B\\[[\\d;]*\\w)";
    EXPECT_EQ(TranslatePattern("\\a"), ansi);
    EXPECT_EQ(TranslatePattern("x\\ay"), "x" + ansi + "y");
    EXPECT_EQ(TranslatePattern("\\\\a"), "\\\\a");  // an escaped backslash, then "a"
    EXPECT_EQ(TranslatePattern("\\\\\\a"), "\\\\" + ansi);
    EXPECT_EQ(TranslatePattern("a\\"), "a\\");  // a single backslash at the end stays
    EXPECT_EQ(TranslatePattern("\\d+a"), "\\d+a");
}

TEST(ToolBox, QuoteParameterPerMarker) {
    struct Case {
        char marker;
        std::string value;
        std::string quoted;
    };
    const Case cases[] = {
        {'%', "a\\b", "a\\\\b"},
        {'%', "l1\r\nl2", "l1\\r\\nl2"},
        {'%', "a#b", "a#b"},
        {kPoundMarker, "a#b", "a\\#b"},
        {kPoundMarker, "#x\n", "\\#x\\n"},
        {'$', "plain", "\"plain\""},
        {'$', "say \"hi\"\n", "\"say \"\"hi\"\"\" & vbLf & \"\""},
        {'$', "a\rb\\", "\"a\" & vbCr & \"b\\\\\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuoteParameter(c.marker, c.value), c.quoted) << c.value;
    EXPECT_EQ(EscapeText("x\\y\r\n"), "x\\\\y\\r\\n");
}

TEST(ToolBox, UnescapeUndoesThePercentQuoting) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"a\\tb", "a\tb"},  {"\\n\\r\\v\\f", "\n\r\v\f"},
        {"\\\\", "\\"},     {"\\#say", "#say"},
        {"end\\", "end\\"}, {"\\q", "q"},
        {"\\\\\\", "\\\\"}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Unescape(c.in), c.out) << c.in;
    for (std::string v : {"l1\r\nl2\\x", "#a\\#"}) {
        EXPECT_EQ(Unescape(QuoteParameter('%', v)), v);
        EXPECT_EQ(Unescape(QuoteParameter(kPoundMarker, v)), v);
    }
}

TEST(ToolBox, MatchParameterReadsTheMatchAndItsGroups) {
    MatchCollection m = matchOf("k orc", {std::string("orc"), std::nullopt});
    EXPECT_EQ(MatchParameter(&m, 0), "k orc");
    EXPECT_EQ(MatchParameter(&m, 1), "orc");
    EXPECT_EQ(MatchParameter(&m, 2), "");  // took no part
    EXPECT_EQ(MatchParameter(&m, 3), "");
    EXPECT_EQ(MatchParameter(nullptr, 0), "");
    MatchCollection none;
    EXPECT_EQ(MatchParameter(&none, 0), "");
}

TEST(ToolBox, InsertParametersExpansionRules) {
    const std::string pound(kPound);
    MatchCollection m = matchOf(
        "whole", {std::string("A"), std::string("a#b"), std::string("q\"\n"), std::nullopt});
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"kill %1", "kill A"},
        {"%0!", "whole!"},
        {"%2", "a#b"},
        {pound + "2", "a\\#b"},
        {"say $3", "say \"q\"\"\" & vbLf & \"\""},
        {"x%4y", "xy"},
        {"%12", ""},          // group 12 does not exist
        {"%1%1", "AA"},       // a reference ends at the next marker
        {"\\$1", "\\$1"},     // escaped marker: the backslash stays for Unescape
        {"\\\\%1", "\\\\A"},  // an escaped backslash does not escape the marker
        {"$x and $", "$x and $"},
        {"$$1", "$$1"},  // a doubled marker at the very start stays
        {"x%%1", "x%A"},
        {"%%", "%%"},
        {"100%", "100%"},
        {"%1\\n", "A\\n"},
        {"%99999999999", ""},  // beyond any group
    };
    for (const auto& c : cases)
        EXPECT_EQ(InsertParameters(c.text, &m), c.expected) << c.text;
    EXPECT_EQ(InsertParameters("kill %1", nullptr), "kill ");
}

TEST(ToolBox, ParentFolder) {
    EXPECT_EQ(ParentFolder("C:\\games\\mud.xml"), "C:\\games");
    EXPECT_EQ(ParentFolder("/home/p/mud.xml"), "/home/p");
    EXPECT_EQ(ParentFolder("mud.xml"), "");
    EXPECT_EQ(ParentFolder("\\x"), "");
}

}  // namespace
}  // namespace kestrune
