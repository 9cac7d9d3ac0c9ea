#pragma once

#include <cstdint>

// How many terminal cells a character takes, from the Unicode data utf8proc carries. The one
// place the screen, the view and the selection learn a character's width from.
namespace kestrune::text {

// The characters the width table holds: the Basic Multilingual Plane and the next, where the
// emoji are, so that nearly every character a game sends is one look-up.
inline constexpr char32_t kWidthTableEnd = 0x20000;

// The widths of the characters below kWidthTableEnd, a byte each (128 KB, of which text touches
// a few lines), made once from the Unicode data, whose own look-up costs several table steps a
// character.
const std::uint8_t* WidthTable();

// A character's width from WidthTable(), for a loop that looks up many: `c` below
// kWidthTableEnd.
inline int CellWidthIn(const std::uint8_t* table, char32_t c) {
    return table[c];
}

// The width of a character from U+0300 on; CellWidth's slow half.
int CellWidthBeyondLatin(char32_t c);

// 2 for wide East Asian characters and emoji shown as pictures, 0 for a character that joins the
// one before it (combining marks, the zero-width joiner and space, variation selectors), 1 for
// every other character, control characters and unassigned code points included, so that
// nothing a server sends vanishes without a cell. Inline: below the combining diacritical marks
// every character is narrow, which is nearly all text, asked for every character written.
inline int CellWidth(char32_t c) {
    return c < 0x300 ? 1 : CellWidthBeyondLatin(c);
}

}  // namespace kestrune::text
