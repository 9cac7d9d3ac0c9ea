/*
 * Reduces a style's colours to the 16-colour model and packs them into one attribute byte.
 * Attribute passes both colours to Nearest16, which returns indexes below 16 unchanged and expands
 * the rest to RGB, indexes by way of XtermColor. The match is made against the default palette,
 * not colours set at run time.
 */
#include "core/terminal/Style.h"

#include <array>
#include <cstddef>

#include "core/terminal/Palette.h"

namespace kestrune {

namespace {

constexpr std::array<std::uint32_t, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

constexpr std::uint32_t RgbOfBgr(std::uint32_t bgr) {
    return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

std::uint32_t RgbOf(std::uint32_t color) {
    return Style::IsTrueColor(color) ? color & 0xFFFFFFu : XtermColor(color & 0xFFu);
}

}  // namespace

std::uint32_t XtermColor(std::uint32_t index) {
    if (index < 16) {
        return RgbOfBgr(Palette::kDefault[index]);
    }
    if (index < 232) {
        const std::uint32_t n = index - 16;
        // Index 208 gives n = 192, which is 5, 2, 0 in base 6 and so 0xFF8700.
        return (kCubeLevels[n / 36] << 16) | (kCubeLevels[n / 6 % 6] << 8) | kCubeLevels[n % 6];
    }
    const std::uint32_t grey = 8 + 10 * (index - 232);
    return (grey << 16) | (grey << 8) | grey;
}

std::uint32_t Nearest16(std::uint32_t color) {
    if (!Style::IsTrueColor(color) && color < 16) {
        return color;
    }
    const std::uint32_t rgb = RgbOf(color);
    auto channel = [](std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
    std::uint32_t best = 0;
    int bestDistance = -1;
    for (std::uint32_t i = 0; i < 16; ++i) {
        const std::uint32_t p = RgbOfBgr(Palette::kDefault[i]);
        int distance = 0;
        for (const int shift : {16, 8, 0}) {
            const int d = channel(rgb, shift) - channel(p, shift);
            distance += d * d;
        }
        // Strictly less, so the lowest index wins a tie; the initial -1 lets entry 0 in.
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

std::uint8_t Style::Attribute() const {
    std::uint32_t f = Nearest16(fg);
    // A foreground already at 8-15 stays as it is, so the sum never spills into the background
    // bits.
    if (f < 8 && (flags & kBold) != 0) {
        f += 8;
    }
    std::uint32_t a = f | (Nearest16(bg) << 4);
    if ((flags & kReverse) != 0) {
        a ^= 0x80;
    }
    return static_cast<std::uint8_t>(a);
}

}  // namespace kestrune
