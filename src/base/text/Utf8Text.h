#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The core's texts are UTF-8, always valid. These are the few operations on them that count in
// characters or fold letter case, and the one repair that makes any bytes valid UTF-8.
namespace kestrune::text {

// One step of a decoder that reads malformed input as the Unicode Standard recommends (its
// "maximal subpart" practice, chapter 3): a malformed sequence is the longest start of a
// well-formed one, at least one byte, and becomes one U+FFFD; the byte after it is read anew,
// so no text that follows is lost.
struct Utf8Step {
    char32_t codePoint = 0;   // U+FFFD for a malformed sequence
    std::uint8_t length = 1;  // bytes taken
    bool incomplete = false;  // a well-formed start cut off by the end of the input
};
Utf8Step DecodeUtf8Step(const unsigned char* p, const unsigned char* end);

// Writes the UTF-8 of a code point (at most U+10FFFF) at `out` and moves it on.
inline void AppendUtf8Bytes(char*& out, char32_t c) {
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The bytes with every malformed sequence replaced by U+FFFD; valid UTF-8 comes back as it is.
std::string ValidUtf8(std::string_view bytes);
// Characters in valid UTF-8 (every byte that is not a continuation byte starts one).
std::size_t Utf8Length(std::string_view utf8);
// The byte offset of character `index`, or the size when the text has no more characters.
std::size_t Utf8Offset(std::string_view utf8, std::size_t index);

// The lower-case form of a character (Unicode's simple mapping; ASCII without a table).
char32_t FoldCase(char32_t c);
// The folded characters of a UTF-8 text.
std::u32string FoldCaseUtf32(std::string_view utf8);
// Equal once letter case is folded.
bool SameTextIgnoringCase(std::string_view a, std::string_view b);

}  // namespace kestrune::text
