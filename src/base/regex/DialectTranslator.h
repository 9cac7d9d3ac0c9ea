#pragma once

// Translation of the VBScript 5.5 dialect into PCRE2 syntax. The translator reads the pattern as
// code points and writes an ASCII-only PCRE2 pattern in which every other character is a \x{...}
// escape of its code point (both subjects are matched in PCRE2's UTF mode), so one translation
// serves the UTF-8 and the UTF-16 form.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::regex::detail {

enum class Target {
    Utf8,   // subject bytes, PCRE2 in UTF mode
    Utf16,  // subject code units, PCRE2 in UTF mode
};

struct Translation {
    std::string pattern;
    std::size_t groupCount = 0;
    // One of these occurs in every match (code points of the pattern); empty: nothing known.
    std::vector<std::u32string> requiredLiterals;
    // How far (in code points) from the start of a match the literal can begin at most;
    // std::nullopt when there is no bound.
    std::optional<std::size_t> requiredOffset;
    // No match contains a line feed.
    bool singleLine = false;
};

// Throws RegexError for a pattern the dialect rejects. `caseless`: the pattern ignores case.
Translation TranslateDialect(std::u32string_view pattern, Target target, bool caseless);

// A malformed byte of a UTF-8 pattern stands for U+FFFD.
std::u32string DecodePattern(std::string_view utf8);
std::u32string DecodePattern(std::u16string_view utf16);

}  // namespace kestrune::regex::detail
