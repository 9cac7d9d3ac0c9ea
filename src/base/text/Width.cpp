#include "base/text/Width.h"

#include <utf8proc.h>

#include <array>
#include <cstdint>
#include <memory>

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

using Widths = std::array<std::uint8_t, kWidthTableEnd>;

// On the heap: too large for a thread's stack to carry on the way.
std::unique_ptr<const Widths> MakeWidths() {
    auto widths = std::make_unique<Widths>();
    for (char32_t c = 0; c < kWidthTableEnd; ++c) {
        // Below the combining marks every character is narrow, control characters included.
        (*widths)[c] = static_cast<std::uint8_t>(c < 0x300 ? 1 : WidthFromUnicodeData(c));
    }
    return widths;
}

}  // namespace

const std::uint8_t* WidthTable() {
    static const std::unique_ptr<const Widths> widths = MakeWidths();
    return widths->data();
}

int CellWidthBeyondLatin(char32_t c) {
    if (c < kWidthTableEnd) {
        return CellWidthIn(WidthTable(), c);
    }
    return WidthFromUnicodeData(c);
}

}  // namespace kestrune::text
