#include "core/media/MediaPaths.h"

#include <gtest/gtest.h>

namespace kestrune {
namespace {

TEST(SplitCommandLine, SeparatesProgramAndArgumentsByTheQuotingRule) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"notepad a.krs", {"notepad", "a.krs"}},
        {"  spaced\t\targs  ", {"spaced", "args"}},
        {"\"C:\\Program Files\\ed.exe\" \"my file.krs\"",
         {"C:\\Program Files\\ed.exe", "my file.krs"}},
        {"ed pre\"fix with\"post", {"ed", "prefix withpost"}},
        {"ed \"\" last", {"ed", "", "last"}},
        {"ed \"say \"\"hi\"\"\"", {"ed", "say \"hi\""}},
        {"ed \"unterminated quote", {"ed", "unterminated quote"}},
        {"ed a;b|c&&d `e`", {"ed", "a;b|c&&d", "`e`"}},
        {"", {}},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(SplitCommandLine(line), expected) << line;
}

TEST(WildcardMatch, FollowsTheClassicFileNameRules) {
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"*.wav", "a.wav", true},
        {"*.wav", "A.WAV", true},
        {"*.wav", "a.wav.bak", false},
        {"*.wav", ".wav", true},
        {"?.mid", "ab.mid", false},
        {"?.mid", "a.mid", true},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
        {"*.*", "noext", true},
        {"*.*", "x.y", true},
        {"*", "", true},
        {"a*", "ba", false},
        {"*ab", "aab", true},
        {"\u00e9t\u00e9.*", "\u00c9t\u00e9.wav", false},
        {"?.mid", "\u00e9.mid", true},  // "?" is one character, however many bytes it takes
        {"??.mid", "\u00e9.mid", false},
        {"a?c*", "a\U0001F600c.wav", true},
        {"*\u2603.wav", "x\u00e9\u2603.wav", true},
    };
    for (const auto& [pattern, name, expected] : cases)
        EXPECT_EQ(WildcardMatch(pattern, name), expected) << pattern << " ~ " << name;
}

}  // namespace
}  // namespace kestrune
