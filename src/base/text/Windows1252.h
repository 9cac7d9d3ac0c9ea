#pragma once

#include <optional>

// Windows-1252, the single-byte code page of the wire (until a session chooses another), of
// session files and of the script engine's text files. It is ISO-8859-1 except for 0x80-0x9F, where
// it places 27 letters and signs; the other five bytes of that range (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// are undefined and stand for the C1 control of the same value, as the platform's own conversion
// does, so every byte round-trips.
namespace kestrune::text {

char32_t DecodeWindows1252(unsigned char byte);
// nullopt: no byte of the code page stands for the character (U+0080 included: 0x80 is the euro
// sign).
std::optional<unsigned char> EncodeWindows1252(char32_t codePoint);

}  // namespace kestrune::text
