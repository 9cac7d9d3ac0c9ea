/*
 * Converts whole strings between encodings by decoding one character at a time and appending it to
 * a fresh result. Input that cannot be decoded or represented is replaced rather than reported, so
 * callers get no sign of loss. The functions share no state.
 */
#include "base/text/Convert.h"

#include "base/text/Windows1252.h"

namespace kestrune::text {

std::u16string Windows1252ToUtf16(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        out += static_cast<char16_t>(DecodeWindows1252(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string Utf16ToWindows1252(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char16_t unit : text) {
        // ASCII skips the table lookup; the rest is encoded unit by unit, so surrogate halves are
        // never joined.
        out += unit < 0x80 ? static_cast<char>(unit)
                           : static_cast<char>(EncodeWindows1252(unit).value_or('?'));
    }
    return out;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        AppendUtf8(out, DecodeWindows1252(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string Utf8ToWindows1252(std::string_view utf8, Utf8Check check) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const Utf8Char c = DecodeUtf8(utf8.substr(i), check);
        const auto byte = c.codePoint ? EncodeWindows1252(*c.codePoint) : std::nullopt;
        out += static_cast<char>(byte.value_or('?'));
        i += c.length;
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for well-formed input: a four-byte sequence becomes two units, shorter ones become
    // one.
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const Utf8Char c = DecodeUtf8(utf8.substr(i), Utf8Check::Strict);
        AppendUtf16(out, c.codePoint.value_or(0xFFFD));
        i += c.length;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Utf16Char c = DecodeUtf16(text, i);
        // A joined pair decodes above 0xFFFF, so a value still in the surrogate range had no
        // partner.
        const bool lone = c.codePoint >= 0xD800 && c.codePoint <= 0xDFFF;
        AppendUtf8(out, lone ? 0xFFFD : c.codePoint);
        i += c.length;
    }
    return out;
}

std::string Latin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char c : bytes) {
        // Where char is signed, 0xE9 would otherwise widen from a negative value instead of giving
        // U+00E9.
        AppendUtf8(out, static_cast<unsigned char>(c));
    }
    return out;
}

}  // namespace kestrune::text
