#pragma once

// How many terminal cells a character takes, from the Unicode data utf8proc carries. The one
// place the screen, the view and the selection learn a character's width from.
namespace kestrune::text {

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
