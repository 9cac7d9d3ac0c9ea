#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/text/Convert.h"
#include "base/text/Utf.h"
#include "base/text/Utf8Text.h"
#include "base/text/Windows1252.h"

namespace kestrune::text {
namespace {

std::string AllBytes() {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    return all;
}

TEST(Windows1252, EveryByteSurvivesTheRoundTripThroughUtf16AndUtf8) {
    const std::string all = AllBytes();
    const std::u16string utf16 = Windows1252ToUtf16(all);
    ASSERT_EQ(utf16.size(), 256u);
    EXPECT_EQ(utf16[0x80], u'\u20AC');
    EXPECT_EQ(utf16[0x9F], u'\u0178');
    EXPECT_EQ(Utf16ToWindows1252(utf16), all);
    EXPECT_EQ(Utf8ToWindows1252(Windows1252ToUtf8(all), Utf8Check::Lenient), all);
    // The five bytes the code page leaves undefined stand for the C1 control of the same value.
    for (const char* undefined : {"\x81", "\x8d", "\x8f", "\x90", "\x9d"})
        EXPECT_EQ(Windows1252ToUtf8(undefined), std::string("\xc2") + undefined);
}

TEST(Windows1252, ConvertsBothWaysAndMarksWhatItCannotHold) {
    EXPECT_EQ(Windows1252ToUtf8("\xa3 \x80 \x9f \x81"), "\xc2\xa3 \xe2\x82\xac \xc5\xb8 \xc2\x81");
    EXPECT_EQ(Utf8ToWindows1252("\xc2\xa3 \xe2\x82\xac \xc5\xb8 \xc2\x81", Utf8Check::Lenient),
              "\xa3 \x80 \x9f \x81");
    EXPECT_EQ(Utf8ToWindows1252("\xe4\xb8\xad \xf0\x9f\x8e\xb5 \xff", Utf8Check::Lenient), "? ? ?");
    EXPECT_EQ(Utf8ToWindows1252("cut\xe2\x82", Utf8Check::Lenient), "cut??");
    // U+0080 is a C1 control, not the euro sign of byte 0x80; a surrogate pair is two units.
    EXPECT_EQ(Utf16ToWindows1252(u"\u0080\u0081\U0001F3B5"), "?\x81??");
}

// Each character DecodeUtf8 reads, as "code point/length" or "-/length".
std::string Steps(std::string_view bytes, Utf8Check check) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        const Utf8Char c = DecodeUtf8(bytes.substr(i), check);
        char step[24];
        if (c.codePoint)
            std::snprintf(step, sizeof step, "%X/%zu ", static_cast<unsigned>(*c.codePoint),
                          c.length);
        else
            std::snprintf(step, sizeof step, "-/%zu ", c.length);
        out += step;
        i += c.length;
    }
    return out;
}

TEST(Utf8, EachModeKeepsItsRuleForMalformedInput) {
    struct Case {
        const char* bytes;
        const char* strict;
        const char* lenient;
        const char* sessionFile;
    };
    const Case cases[] = {
        {"A\xc3\xa9\xe2\x82\xac", "41/1 E9/2 20AC/3 ", "41/1 E9/2 20AC/3 ", "41/1 E9/2 20AC/3 "},
        {"\xf0\x9f\x8e\xb5", "1F3B5/4 ", "1F3B5/4 ", "-/4 "},
        {"\x80\xbf", "-/1 -/1 ", "-/1 -/1 ", "-/1 -/1 "},
        {"\xc0\x80", "-/1 -/1 ", "0/2 ", "0/2 "},                       // overlong NUL
        {"\xed\xa0\x80", "-/1 -/1 -/1 ", "D800/3 ", "D800/3 "},         // a surrogate
        {"\xf0\x80\x80\x80", "-/1 -/1 -/1 -/1 ", "0/4 ", "-/4 "},       // overlong in four bytes
        {"\xf4\x90\x80\x80", "-/1 -/1 -/1 -/1 ", "110000/4 ", "-/4 "},  // past U+10FFFF
        {"\xf8\x80\x80\x80", "-/1 -/1 -/1 -/1 ", "-/1 -/1 -/1 -/1 ", "-/4 "},
        {"\xe2\x82", "-/1 -/1 ", "-/1 -/1 ", "82/2 "},  // cut short by the end of the text
        {"\xf0\x9f\x8e", "-/1 -/1 -/1 ", "-/1 -/1 -/1 ", "-/1 -/1 -/1 "},
        {"\xe2(\xac", "-/1 28/1 -/1 ", "-/1 28/1 -/1 ", "-/1 28/1 -/1 "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Steps(c.bytes, Utf8Check::Strict), c.strict) << c.bytes;
        EXPECT_EQ(Steps(c.bytes, Utf8Check::Lenient), c.lenient) << c.bytes;
        EXPECT_EQ(Steps(c.bytes, Utf8Check::SessionFile), c.sessionFile) << c.bytes;
        EXPECT_EQ(IsUtf8(c.bytes), std::string(c.strict).find('-') == std::string::npos) << c.bytes;
    }
}

TEST(Utf8, ConvertsToAndFromUtf16WithReplacementCharacters) {
    EXPECT_EQ(Utf8ToUtf16("a\xc3\xa9\xf0\x9f\x8e\xb5"), u"a\u00e9\U0001F3B5");
    EXPECT_EQ(Utf8ToUtf16("\xc0\x80x\xe2\x82"), u"\uFFFD\uFFFDx\uFFFD\uFFFD");
    EXPECT_EQ(Utf16ToUtf8(u"a\u00e9\U0001F3B5"), "a\xc3\xa9\xf0\x9f\x8e\xb5");
    const char16_t lone[] = {u'x', 0xD800, u'y', 0xDC00};
    EXPECT_EQ(Utf16ToUtf8(std::u16string_view(lone, 4)), "x\xef\xbf\xbdy\xef\xbf\xbd");
    EXPECT_EQ(Latin1ToUtf8("\x41\x80\xff"), "\x41\xc2\x80\xc3\xbf");
}

// Malformed input as the Unicode Standard's "maximal subpart" practice reads it: one U+FFFD for
// the longest start of a well-formed sequence (at least a byte), and the byte after it read anew.
TEST(Utf8Text, MalformedSequencesBecomeOneReplacementEachAndLoseNothingAfter) {
    const std::string r = "\uFFFD";
    struct Case {
        std::string bytes;
        std::string valid;
    };
    const Case cases[] = {
        {"caf\u00e9 \u2603 \U0001F600", "caf\u00e9 \u2603 \U0001F600"},  // unchanged
        {"a\xff"
         "b",
         "a" + r + "b"},
        {"a\x80\xbf"
         "b",
         "a" + r + r + "b"},                  // lone continuation bytes
        {"a\xe2\x82z", "a" + r + "z"},        // a truncated three-byte form
        {"a\xf0\x9f\x98", "a" + r},           // truncated by the end
        {"\xc0\xaf\xc1\xbf", r + r + r + r},  // overlong two-byte forms
        {"\xe0\x80\xaf", r + r + r},          // overlong three-byte form
        {"\xed\xa0\x80x", r + r + r + "x"},   // a surrogate
        {"\xf4\x90\x80\x80", r + r + r + r},  // past U+10FFFF
        {"\xf5\x80", r + r},                  // no lead byte at all
        {"\xef\xbf\xbd", r},                  // U+FFFD itself is valid
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValidUtf8(c.bytes), c.valid) << c.bytes;
        EXPECT_TRUE(IsUtf8(ValidUtf8(c.bytes))) << c.bytes;
    }
    const auto* cut = reinterpret_cast<const unsigned char*>("\xe2\x82");
    const Utf8Step step = DecodeUtf8Step(cut, cut + 2);
    EXPECT_TRUE(step.incomplete);
    EXPECT_EQ(step.length, 2);
}

TEST(Utf8Text, CountsCharactersAndFoldsCaseBeyondAscii) {
    const std::string t = "a\u00e9\u2603\U0001F600z";
    EXPECT_EQ(Utf8Length(t), 5u);
    EXPECT_EQ(Utf8Offset(t, 0), 0u);
    EXPECT_EQ(Utf8Offset(t, 2), 3u);
    EXPECT_EQ(Utf8Offset(t, 4), 10u);
    EXPECT_EQ(Utf8Offset(t, 9), t.size());
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"Caf\u00c9", "caf\u00e9", true},
        {"\u0416\u0436", "\u0436\u0416", true},
        {"\u0160\u0178", "\u0161\u00ff", true},
        {"abc", "abd", false},
        {"abc", "ab", false},
        {"\u00e9", "e", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SameTextIgnoringCase(c.a, c.b), c.same) << c.a << " " << c.b;
}

}  // namespace
}  // namespace kestrune::text
