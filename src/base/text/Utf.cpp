/*
 * Converts single characters between code points and UTF-8 or UTF-16, keeping no state between
 * calls. A caller walks a text by adding the returned length to its position; that length is at
 * least 1 even for malformed input, so the walk always moves on. DecodeUtf8 takes a length from
 * the lead byte, checks the continuation bytes and only then gathers the value, which the strict
 * check tests last.
 */
#include "base/text/Utf.h"

#include <algorithm>

namespace kestrune::text {

namespace {

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0u) == 0x80u;
}

bool IsSurrogate(char32_t codePoint) {
    return codePoint >= 0xD800 && codePoint <= 0xDFFF;
}

// The length a lead byte announces; 0 for a byte that cannot start a sequence.
std::size_t AnnouncedLength(unsigned char lead, Utf8Check check) {
    switch (check) {
        case Utf8Check::Strict:
            // C0 and C1 could only begin overlong forms of ASCII, and F5 and up only values past
            // U+10FFFF, so the lead alone refuses them.
            return lead >= 0xF5 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
        case Utf8Check::Lenient:
            return lead >= 0xF8 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        case Utf8Check::SessionFile:
            return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    }
    return 0;
}

// The smallest value that needs a sequence of this length; anything below is overlong.
char32_t ShortestValue(std::size_t length) {
    return length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
}

}  // namespace

Utf8Char DecodeUtf8(std::string_view bytes, Utf8Check check) {
    constexpr Utf8Char kMalformed{std::nullopt, 1};
    const auto lead = static_cast<unsigned char>(bytes.front());
    if (lead < 0x80) {
        return {lead, 1};
    }
    std::size_t length = AnnouncedLength(lead, check);
    if (check == Utf8Check::SessionFile) {
        // Keeps the loops below inside the text: E2 82 at its end is read as two bytes, value (2
        // << 6) | 2 = 0x82, while a lone E2 gets length 1 and is malformed.
        length = std::min(length, bytes.size());
    } else if (length > bytes.size()) {
        return kMalformed;
    }
    if (length < 2) {
        return kMalformed;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (!IsContinuation(static_cast<unsigned char>(bytes[k]))) {
            return kMalformed;
        }
    }
    if (check == Utf8Check::SessionFile && length >= 3 && lead >= 0xF0) {
        // A four-byte lead: a complete sequence is one character, one cut to three bytes none.
        return length == 4 ? Utf8Char{std::nullopt, 4} : kMalformed;
    }
    // The lead keeps 7 - length value bits: 5 for two bytes, 4 for three, 3 for four.
    char32_t value = lead & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
        value = (value << 6) | (static_cast<unsigned char>(bytes[k]) & 0x3Fu);
    }
    // The shape alone lets these through: E0 80 80 spells 0, below 0x800; ED A0 80 spells the
    // surrogate U+D800; F4 90 80 80 spells 0x110000.
    if (check == Utf8Check::Strict &&
        (value < ShortestValue(length) || value > 0x10FFFF || IsSurrogate(value))) {
        return kMalformed;
    }
    return {value, length};
}

bool IsUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const Utf8Char c = DecodeUtf8(bytes.substr(i), Utf8Check::Strict);
        if (!c.codePoint) {
            return false;
        }
        i += c.length;
    }
    return true;
}

void AppendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint <= 0x10FFFF) {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

Utf16Char DecodeUtf16(std::u16string_view text, std::size_t at) {
    const char32_t unit = text[at];
    if (unit >= 0xD800 && unit <= 0xDBFF && at + 1 < text.size() && text[at + 1] >= 0xDC00 &&
        text[at + 1] <= 0xDFFF) {
        // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        return {0x10000 + ((unit - 0xD800) << 10) + (text[at + 1] - 0xDC00u), 2};
    }
    return {unit, 1};
}

void AppendUtf16(std::u16string& out, char32_t codePoint) {
    if (codePoint >= 0x10000) {
        // Leaves at most twenty bits for a code point up to U+10FFFF, ten for each half; without
        // it the high half could run past DBFF.
        codePoint -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (codePoint >> 10));
        out += static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
    } else {
        out += static_cast<char16_t>(codePoint);
    }
}

}  // namespace kestrune::text
