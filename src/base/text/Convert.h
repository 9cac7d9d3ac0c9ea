#pragma once

#include <string>
#include <string_view>

#include "base/text/Utf.h"

// Whole-text conversions between the forms text takes in the program: the core's UTF-8, the
// script engine's UTF-16, and the Windows-1252 and ISO-8859-1 bytes of the wire and of files.
namespace kestrune::text {

std::u16string Windows1252ToUtf16(std::string_view bytes);
// Code unit by code unit: a character Windows-1252 cannot hold becomes '?' (a surrogate pair two).
std::string Utf16ToWindows1252(std::u16string_view text);

std::string Windows1252ToUtf8(std::string_view bytes);
// A character Windows-1252 cannot hold, and each malformed byte, becomes '?'.
std::string Utf8ToWindows1252(std::string_view utf8, Utf8Check check);

// Each malformed byte becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
// A surrogate without its partner becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// Each byte is the character of the same code (ISO-8859-1).
std::string Latin1ToUtf8(std::string_view bytes);

}  // namespace kestrune::text
