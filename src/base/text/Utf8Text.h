#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The core's texts are UTF-8, always valid. These are the few operations on them that count in
// characters or fold letter case, and the one repair that makes any bytes valid UTF-8.
namespace kestrune::text {

// RFC 3629's table by first byte: the length of the sequence it starts (1 for ASCII, 0 for a byte
// that starts none: continuation bytes, C0, C1, F5-FF) and the range the second byte must lie
// in, which the first byte decides (E0 and F0 exclude the overlong forms, ED the surrogates, F4
// what lies past U+10FFFF); the third and fourth bytes are continuation bytes. The decoders that
// need more per first byte build their tables from this one.
struct Utf8Lead {
    std::uint8_t length = 0;
    std::uint8_t secondLow = 0x80;
    std::uint8_t secondHigh = 0xBF;
};

// Every entry is written by the loop: GCC 12 leaves entries a loop does not assign as zeros
// instead of taking the members' defaults.
inline constexpr std::array<Utf8Lead, 256> kUtf8Leads = [] {
    std::array<Utf8Lead, 256> leads{};
    for (std::size_t b = 0; b < leads.size(); ++b) {
        const auto low = static_cast<std::uint8_t>(b == 0xE0 ? 0xA0 : b == 0xF0 ? 0x90 : 0x80);
        const auto high = static_cast<std::uint8_t>(b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : 0xBF);
        const std::uint8_t length = b < 0x80   ? 1
                                    : b < 0xC2 ? 0
                                    : b < 0xE0 ? 2
                                    : b < 0xF0 ? 3
                                    : b < 0xF5 ? 4
                                               : 0;
        leads[b] = Utf8Lead{length, low, high};
    }
    return leads;
}();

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
