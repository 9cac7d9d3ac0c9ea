/*
 * Checks how colour and flag escape sequences end up as cell styles, and how those styles are
 * dumped as text. Table cases feed bytes to an 80-column terminal, once whole and once byte by
 * byte, and compare the top row's runs after both. Separate tests pin the palette arithmetic, the
 * folding of colours to sixteen, and the column counting of the dump on a very wide screen.
 */
#include <gtest/gtest.h>

#include "TerminalFixture.h"

namespace kestrune::test {
namespace {

// Bytes in, the top row's style runs (and, when given, its first attribute) out. Every case is
// also fed one byte per call, which must give the same row: a sequence split anywhere resumes.
struct SgrCase {
    // Doubles as the test's name, so it must be unique and made of letters, digits or underscores,
    // as GoogleTest requires.
    const char* name;
    std::string bytes;
    // Runs read first-last:foreground/background/flags, with inclusive columns from 0 and "-" for
    // no flags. Written text defaults to 7/0 but untouched cells are 0/0, so they form a run of
    // their own.
    std::string style;
    // Two hex digits, background first, with colours folded to sixteen: background 41 becomes 6,
    // giving "67" with foreground 7. Bold brightens the colour here but not in the runs: index 1
    // with bold is "09". Null skips the check.
    const char* attribute = nullptr;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of SgrCase.
void PrintTo(const SgrCase& c, std::ostream* os) {
    *os << c.name;
}

class SgrStyles : public testing::TestWithParam<SgrCase> {};

TEST_P(SgrStyles, WholeAndSplitGiveTheSameRow) {
    const SgrCase& c = GetParam();
    TerminalFixture whole;
    whole.Feed(c.bytes);
    EXPECT_EQ(whole.vt.LiveRowStyles(0), c.style);
    if (c.attribute != nullptr) {
        EXPECT_EQ(whole.Attrs(0, 1), c.attribute);
    }
    TerminalFixture split;
    for (const char b : c.bytes) {
        split.Feed(std::string(1, b));
    }
    EXPECT_EQ(split.vt.LiveRowStyles(0), c.style);
    // Runs carry no characters, so the text is compared too: a piece of a split sequence printed
    // as text would show here.
    EXPECT_EQ(split.Row(0), whole.Row(0));
}

// Fits only rows with column 0 alone written; cases that write more spell out their own tail.
const std::string kRest = " 1-79:0/0/-";  // the cells never written

INSTANTIATE_TEST_SUITE_P(
    Cases, SgrStyles,
    testing::Values(
        // 256 colours: the numbers after 38;5 and 48;5 are never read as codes of their own.
        SgrCase{"Index208IsOrange", "\x1b[38;5;208mX", "0-0:208/0/-" + kRest, "0b"},
        SgrCase{"Index1IsNotBold", "\x1b[38;5;1mX", "0-0:1/0/-" + kRest, "01"},
        SgrCase{"Index7IsNotReverse", "\x1b[38;5;7mX", "0-0:7/0/-" + kRest, "07"},
        SgrCase{"Background41", "\x1b[48;5;41mX", "0-0:7/41/-" + kRest, "67"},
        SgrCase{"TrueColour", "\x1b[38;2;255;128;0;48;2;0;0;128mX", "0-0:#ff8000/#000080/-" + kRest,
                "43"},
        SgrCase{"ColonIndex", "\x1b[38:5:99mX", "0-0:99/0/-" + kRest},
        SgrCase{"ColonTrueColourWithColourSpace", "\x1b[38:2::1:2:3mX", "0-0:#010203/0/-" + kRest},
        SgrCase{"ColonTrueColourWithout", "\x1b[48:2:1:2:3mX", "0-0:7/#010203/-" + kRest},
        // Flags, and the codes that end them.
        SgrCase{"AllFlagsInOrder", "\x1b[9;7;5;4;3;2;1mX", "0-0:7/0/bfiukrs" + kRest},
        SgrCase{"FlagsEnded", "\x1b[1;2;3;4;5;7;9m\x1b[22;23;24;25;27;29mX", "0-0:7/0/-" + kRest},
        SgrCase{"DoubleUnderlineAndRapidBlink", "\x1b[21;6mX", "0-0:7/0/uk" + kRest},
        SgrCase{"UnderlineStyles", "\x1b[4:3mX\x1b[4:0mY", "0-0:7/0/u 1-1:7/0/- 2-79:0/0/-"},
        SgrCase{"BoldIsAFlagNotABrighterIndex", "\x1b[1;31mX", "0-0:1/0/b" + kRest, "09"},
        SgrCase{"DefaultColours", "\x1b[31;44m\x1b[39;49mX", "0-0:7/0/-" + kRest, "07"},
        SgrCase{"BrightColours", "\x1b[91;103mX", "0-0:9/11/-" + kRest, "b9"},
        SgrCase{"ZeroAmongOthersKeepsColoursEndsFlags", "\x1b[3;4;31;44m\x1b[0;32mX",
                "0-0:2/4/-" + kRest},
        SgrCase{"SavedStyleComesBack", "\x1b[3;38;5;100m\x1b[s\x1b[0m\x1b[999mX",
                "0-0:100/0/i" + kRest},
        SgrCase{"Runs", "\x1b[31mab\x1b[38;5;200mcd\x1b[0mef",
                "0-1:1/0/- 2-3:200/0/- 4-5:7/0/- 6-79:0/0/-"},
        // Bad or missing arguments drop the one colour, never the codes after it.
        SgrCase{"IndexMissing", "\x1b[38;5mX", "0-0:7/0/-" + kRest},
        SgrCase{"IndexTooLarge", "\x1b[38;5;300;4mX", "0-0:7/0/u" + kRest},
        SgrCase{"IndexEmpty", "\x1b[31;38;5;;4mX", "0-0:1/0/u" + kRest},
        SgrCase{"RgbOutOfRange", "\x1b[38;2;999;1;1;3mX", "0-0:7/0/i" + kRest},
        SgrCase{"RgbCutShort", "\x1b[32;38;2;999;1mX", "0-0:2/0/-" + kRest},
        SgrCase{"HugeIndex", "\x1b[48;5;99999999999;1mX", "0-0:7/0/b" + kRest},
        SgrCase{"ColonIndexMissing", "\x1b[38:5;1mX", "0-0:7/0/b" + kRest},
        SgrCase{"UnknownModeAfter38", "\x1b[38;7;1mX", "0-0:7/0/b" + kRest},
        // Unknown codes go with their own arguments: 58's colour, a colon group.
        SgrCase{"UnderlineColourSkipped", "\x1b[58;5;1;3mX", "0-0:7/0/i" + kRest},
        SgrCase{"UnknownColonGroupSkipped", "\x1b[73:1:2;4mX", "0-0:7/0/u" + kRest},
        SgrCase{"ConcealIgnored", "\x1b[8mX\x1b[28mY", "0-1:7/0/-" + std::string(" 2-79:0/0/-")}),
    [](const testing::TestParamInfo<SgrCase>& p) { return std::string(p.param.name); });

// Indices 16 to 231 are 16 + 36r + 6g + b with each part 0 to 5: 208 is 5, 2, 0, hence ff8700.
// From 232 on, greys start at 8 and rise by 10, so 244 is 128, or 0x80.
TEST(StyleColours, XtermPaletteAndNearestOfTheSixteen) {
    struct Case {
        std::uint32_t index, rgb, nearest;
    };
    for (const Case& c : {Case{16, 0x000000, 0}, Case{196, 0xff0000, 9}, Case{208, 0xff8700, 11},
                          Case{231, 0xffffff, 15}, Case{232, 0x080808, 0}, Case{244, 0x808080, 8},
                          Case{255, 0xeeeeee, 15}, Case{4, 0x000080, 4}}) {
        EXPECT_EQ(XtermColor(c.index), c.rgb) << c.index;
        EXPECT_EQ(Nearest16(c.index), c.nearest) << c.index;
    }
    // Blue 200 is 55 away from 255 but 72 from 128, so bright blue 12 wins over 4.
    EXPECT_EQ(Nearest16(Style::TrueColor(0, 0, 200)), 12u);
    EXPECT_EQ(Nearest16(Style::TrueColor(250, 250, 0)), 11u);
}

TEST(StyleDump, ScreenRowsAreUtf8AndRunsCoverTheWidth) {
    TerminalFixture t(512, 3);
    // Eleven printable bytes fill eight cells, as é takes two bytes and € three, which puts the
    // reversed X in column 7.
    t.Feed("caf\xc3\xa9 \xe2\x82\xac \x1b[7mX\x1b[m");
    EXPECT_EQ(t.vt.LiveRowUtf8(0), "caf\xc3\xa9 \xe2\x82\xac X");
    EXPECT_EQ(t.vt.LiveRowStyles(0), "0-6:7/0/- 7-7:7/0/r 8-511:0/0/-");
    EXPECT_EQ(t.vt.LiveRowStyles(1), "0-511:0/0/-");
}

}  // namespace
}  // namespace kestrune::test
