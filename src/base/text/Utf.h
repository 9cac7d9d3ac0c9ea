#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// One UTF-8 decoder and encoder and one UTF-16 decoder and encoder, a character at a time; the
// string conversions of Convert.h are built from them.
namespace kestrune::text {

// What the UTF-8 decoder accepts as a character. The callers have always differed on malformed
// input, and what they make of it is visible (a '?' or U+FFFD per byte, a file read back), so
// each keeps its rule. All three agree on well-formed UTF-8, and in every mode a malformed
// sequence is reported one byte at a time, so what follows it is still read.
enum class Utf8Check {
    // RFC 3629: a lead byte C2-F4 with all the continuation bytes it announces, and a value that
    // is not overlong, not a surrogate and not past U+10FFFF. The script engine, the core's
    // edges and the command-line tool read UTF-8 so.
    Strict,
    // The shape only: a lead byte 110xxxxx, 1110xxxx or 11110xxx with all its continuation bytes
    // is one character, whatever value its bits spell (overlong forms and surrogates included).
    // File names from the disk were read so while the core held Windows-1252.
    Lenient,
    // As the session file reader read attribute values and texts while the core held
    // Windows-1252 (it now keeps the parser's UTF-8, see Utf8Text.h):
    // a lead byte C0-FF announces two, three or four bytes by its high bits; a sequence cut
    // short by the end of the text is taken with the bytes there are (so a three- or four-byte
    // lead with one continuation byte before the end reads as a two-byte sequence); two- and
    // three-byte sequences give the value their bits spell; a complete four-byte sequence is one
    // character whose value is not given (the reader has no byte for any of them).
    SessionFile,
};

struct Utf8Char {
    std::optional<char32_t> codePoint;  // nullopt: malformed, or a value the mode does not give
    std::size_t length = 1;             // bytes taken; 1 for every malformed sequence
};

// The character at the start of `bytes`, which must not be empty.
Utf8Char DecodeUtf8(std::string_view bytes, Utf8Check check);
// Whether every byte belongs to a well-formed character (Utf8Check::Strict).
bool IsUtf8(std::string_view bytes);
// Code points past U+10FFFF are not written; the callers never hold one.
void AppendUtf8(std::string& out, char32_t codePoint);

struct Utf16Char {
    char32_t codePoint = 0;  // a surrogate without its partner comes back as itself
    std::size_t length = 1;  // code units taken: 2 for a surrogate pair
};

// The character at `at` (< text.size()).
Utf16Char DecodeUtf16(std::u16string_view text, std::size_t at);
void AppendUtf16(std::u16string& out, char32_t codePoint);

}  // namespace kestrune::text
