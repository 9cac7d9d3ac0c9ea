#pragma once

#include <array>
#include <cstdint>

namespace kestrune {

// The 16 display colours of the terminal, 0x00BBGGRR. Entry 0 is also the background colour.
class Palette {
public:
    // The classic 16-colour display palette with bits 0 and 2 of the index exchanged, so that
    // red comes before blue as in ANSI colour numbers (30 + n, 40 + n).
    static constexpr std::array<std::uint32_t, 16> kDefault = {
        0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
        0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
    };

    // Indexes outside 0-15 read as 0.
    std::uint32_t Color(std::int32_t index) const;
    // Keeps the low 24 bits; false, changing nothing, for an index outside 0-15.
    bool SetColor(std::int32_t index, std::uint32_t color);
    void Reset() { colors_ = kDefault; }
    std::uint32_t BackColor() const { return colors_[0]; }

private:
    std::array<std::uint32_t, 16> colors_ = kDefault;
};

}  // namespace kestrune
