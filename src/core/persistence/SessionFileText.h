#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

// Value conversions of the session file, shared by its writer and reader.
namespace kestrune::sessionfile {

// Strips CR, LF, TAB and "@" from both ends of a text that is not marked strict; a text of several
// lines comes back as its tidied lines, each ended by CR LF.
std::string TidyText(std::string_view text);

// The classic Trim: spaces only, not TABs or line breaks.
std::string_view TrimSpaces(std::string_view text);

// Decimal text (surrounding spaces, a sign and a fraction allowed) rounded to the nearest whole
// number, halves to the even neighbour; nullopt when it is no number or leaves [min, max].
std::optional<std::int64_t> ReadWholeNumber(std::string_view text, std::int64_t min,
                                            std::int64_t max);
std::optional<double> ReadDecimal(std::string_view text);
// One to eight hexadecimal digits, surrounding spaces allowed.
std::optional<std::uint32_t> ReadHex(std::string_view text);

// Six upper-case hexadecimal digits of the low 24 bits, blue byte first.
std::string SixHexDigits(std::uint32_t color);
// Fixed notation: whole values without a fraction, others with the shortest "." form that reads
// back equal; never an exponent, and -0 as 0.
std::string FormatMeasure(double value);
// A letter or digit key as itself, every other code as "[code]".
std::string FormatKey(std::int32_t keyCode);
// Key text as stored: one character is its own code, otherwise the number between brackets.
std::optional<std::int32_t> ReadKey(std::string_view text);

// Text from the parser as the core keeps it: UTF-8, with U+FFFD for whatever a character
// reference made of bytes that are not.
std::string ParsedText(std::string_view utf8);

// What a failure reports in the reader's and writer's errors: an Error's own description, else
// what().
std::string Describe(const std::exception& e);

}  // namespace kestrune::sessionfile
