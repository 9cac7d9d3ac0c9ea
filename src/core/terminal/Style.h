#pragma once

#include <cstdint>

namespace kestrune {

// How a cell is drawn: a foreground and a background colour, each a palette index 0-255 or a
// 24-bit colour (kTrueColor | 0xRRGGBB), and the flags. Indexes 0-15 are the terminal's own
// 16-colour palette, in which bold turns a foreground 0-7 into its bright partner 8-15; 16-255
// are the xterm palette.
struct Style {
    static constexpr std::uint32_t kTrueColor = 1u << 24;

    static constexpr std::uint8_t kBold = 1u << 0;
    static constexpr std::uint8_t kFaint = 1u << 1;
    static constexpr std::uint8_t kItalic = 1u << 2;
    static constexpr std::uint8_t kUnderline = 1u << 3;
    static constexpr std::uint8_t kBlink = 1u << 4;
    static constexpr std::uint8_t kReverse = 1u << 5;
    static constexpr std::uint8_t kStrike = 1u << 6;

    std::uint32_t fg = 7;
    std::uint32_t bg = 0;
    std::uint8_t flags = 0;

    friend bool operator==(const Style&, const Style&) = default;

    static constexpr bool IsTrueColor(std::uint32_t color) { return (color & kTrueColor) != 0; }
    static constexpr std::uint32_t TrueColor(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
        return kTrueColor | (r << 16) | (g << 8) | b;
    }

    // The style an 8-bit attribute stands for: bits 0-2 the foreground, bit 3 bold, bits 4-7 the
    // background index 0-15.
    static constexpr Style FromAttribute(std::uint8_t attribute) {
        return Style{attribute & 7u, static_cast<std::uint32_t>(attribute >> 4),
                     (attribute & 8u) != 0 ? kBold : std::uint8_t{0}};
    }
    // The 8-bit attribute of the 16-colour model: foreground index (bit 3 for bold or a bright
    // colour), background index in bits 4-7, and reverse as a flipped bit 7, which is how that
    // model showed it. A colour beyond the 16 counts as the nearest of them.
    std::uint8_t Attribute() const;
};

// The colour 0x00RRGGBB of xterm palette entry 16-255 (the 6x6x6 cube, then 24 greys); entries
// below 16 give the default 16-colour palette's.
std::uint32_t XtermColor(std::uint32_t index);
// The index 0-15 of the default 16-colour palette entry nearest to a style colour.
std::uint32_t Nearest16(std::uint32_t color);

}  // namespace kestrune
