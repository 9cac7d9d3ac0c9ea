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

using Widths = std::array<std::uint8_t, kWidthTableEnd / 4>;

Widths MakeWidths() {
    Widths widths{};
    for (char32_t c = 0; c < kWidthTableEnd; ++c) {
        // Below the combining marks every character is narrow, control characters included.
        const auto width = c < 0x300 ? 1u : static_cast<unsigned>(WidthFromUnicodeData(c));
        widths[c / 4] = static_cast<std::uint8_t>(widths[c / 4] | (width << (2 * (c % 4))));
    }
    return widths;
}

}  // namespace

const std::uint8_t* WidthTable() {
    static const Widths widths = MakeWidths();
    return widths.data();
}

int CellWidthBeyondLatin(char32_t c) {
    if (c < kWidthTableEnd) {
        return CellWidthIn(WidthTable(), c);
    }
    return WidthFromUnicodeData(c);
}

}  // namespace kestrune::text
