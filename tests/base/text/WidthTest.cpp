#include <gtest/gtest.h>

#include <cstdio>

#include "base/text/Width.h"

namespace kestrune::text {
namespace {

TEST(CellWidth, WideNarrowAndJoiningCharacters) {
    struct Case {
        char32_t c;
        int width;
    };
    const Case cases[] = {
        {U'A', 1},
        {U'\u00e9', 1},
        {U'\u02ff', 1},
        {U'\u0300', 0},  // either side of the narrow fast path
        {U'\u20ac', 1},
        {U'\u2603', 1},  // snowman: narrow
        {U'\u4e2d', 2},
        {U'\uac00', 2},
        {U'\uff21', 2},
        {U'\u3000', 2},
        {U'\U0001F600', 2},
        {U'\U00020000', 2},  // emoji; CJK extension B
        {U'\u0301', 0},
        {U'\u200d', 0},
        {U'\u200b', 0},
        {U'\ufe0f', 0},
        {U'\U000E0100', 0},  // variation selector 17
        {U'\x07', 1},
        {U'\u0378', 1},
        {U'\ue000', 1},  // control, unassigned, private use
        {char32_t{0xD800}, 1},
        {char32_t{0x110000}, 1},  // not characters: still a cell
    };
    for (const Case& c : cases) {
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c.c));
        SCOPED_TRACE(name);
        EXPECT_EQ(CellWidth(c.c), c.width);
    }
}

}  // namespace
}  // namespace kestrune::text
