#include "base/text/Width.h"

#include <utf8proc.h>

#include <array>
#include <cstdint>

namespace kestrune::text {

namespace {

int WidthFromUnicodeData(char32_t c) {
    if (c > 0x10FFFF) {
        return 1;
    }
    const int width = utf8proc_charwidth(static_cast<utf8proc_int32_t>(c));
    if (width == 0 && utf8proc_category(static_cast<utf8proc_int32_t>(c)) == UTF8PROC_CATEGORY_CS) {
        return 1;  // a lone surrogate, kept visible as the character it was given as
    }
    return width >= 2 ? 2 : width;
}

// The widths of the Basic Multilingual Plane, two bits each (16 KB), looked up once: the
// Unicode data's own look-up costs several table steps a character, and nearly every character
// beyond Latin a game sends (Cyrillic, Greek, CJK, punctuation) is in this plane.
using BmpWidths = std::array<std::uint8_t, 0x10000 / 4>;

BmpWidths MakeBmpWidths() {
    BmpWidths widths{};
    for (char32_t c = 0; c < 0x10000; ++c) {
        const auto width = static_cast<unsigned>(WidthFromUnicodeData(c));
        widths[c / 4] = static_cast<std::uint8_t>(widths[c / 4] | (width << (2 * (c % 4))));
    }
    return widths;
}

}  // namespace

int CellWidthBeyondLatin(char32_t c) {
    if (c < 0x10000) {
        static const BmpWidths widths = MakeBmpWidths();
        return (widths[c / 4] >> (2 * (c % 4))) & 3;
    }
    return WidthFromUnicodeData(c);
}

}  // namespace kestrune::text
