#include "base/text/Width.h"

#include <utf8proc.h>

namespace kestrune::text {

int CellWidth(char32_t c) {
    // Below the combining diacritical marks every character is narrow: nearly all text, asked
    // without a table look-up.
    if (c < 0x300 || c > 0x10FFFF) {
        return 1;
    }
    const int width = utf8proc_charwidth(static_cast<utf8proc_int32_t>(c));
    if (width == 0 && utf8proc_category(static_cast<utf8proc_int32_t>(c)) == UTF8PROC_CATEGORY_CS) {
        return 1;  // a lone surrogate, kept visible as the character it was given as
    }
    return width >= 2 ? 2 : width;
}

}  // namespace kestrune::text
