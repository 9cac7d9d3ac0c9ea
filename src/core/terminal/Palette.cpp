/*
 * Reads and writes of the colour table share one range check, made before the index is cast to
 * unsigned.
 */
#include "core/terminal/Palette.h"

#include <cstddef>

namespace kestrune {

std::uint32_t Palette::Color(std::int32_t index) const {
    if (index < 0 || index >= 16) {
        // The same value as a real black entry, so callers cannot tell them apart.
        return 0;
    }
    return colors_[static_cast<std::size_t>(index)];
}

bool Palette::SetColor(std::int32_t index, std::uint32_t color) {
    if (index < 0 || index >= 16) {
        return false;
    }
    // For example, 0xFF0000FF is stored as 0x0000FF.
    colors_[static_cast<std::size_t>(index)] = color & 0xFFFFFFu;
    return true;
}

}  // namespace kestrune
