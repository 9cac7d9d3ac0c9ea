#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TerminalFixture.h"

namespace kestrune::test {
namespace {

// UTF-8 from the server in, the screen dump's rows and the top row's style runs out; fed whole,
// and again one byte per call, which must give the same screen: a character split anywhere is
// kept whole.
struct WideCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> rows;  // from the top; the rows after them are empty
    std::string style;              // of row 0; empty: not checked
    CellPosition cursor;
};

void PrintTo(const WideCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<std::string> Rows(const TerminalFixture& t, std::size_t n) {
    std::vector<std::string> rows;
    for (std::size_t r = 0; r < n; ++r) {
        rows.push_back(t.vt.LiveRowUtf8(static_cast<int>(r)));
    }
    return rows;
}

class WideTranscript : public testing::TestWithParam<WideCase> {};

TEST_P(WideTranscript, WholeAndByteByByteGiveTheSameScreen) {
    const WideCase& c = GetParam();
    std::vector<std::string> expected = c.rows;
    expected.resize(c.rows.size() + 1);  // and the row after them is empty
    TerminalFixture whole(80, 5);
    whole.Feed(c.bytes);
    EXPECT_EQ(Rows(whole, expected.size()), expected);
    if (!c.style.empty()) {
        EXPECT_EQ(whole.vt.LiveRowStyles(0), c.style);
    }
    EXPECT_EQ(whole.vt.Cursor(), c.cursor);
    TerminalFixture split(80, 5);
    for (const char b : c.bytes) {
        split.Feed(std::string(1, b));
    }
    EXPECT_EQ(Rows(split, expected.size()), expected);
    EXPECT_EQ(split.vt.LiveRowStyles(0), whole.vt.LiveRowStyles(0));
    EXPECT_EQ(split.vt.Cursor(), c.cursor);
}

const std::string kRest = "-79:0/0/-";  // the cells never written, from the column before it

INSTANTIATE_TEST_SUITE_P(
    Cases, WideTranscript,
    testing::Values(
        WideCase{"CjkInColourTakesTwoCellsEach",
                 "\x1b[31m中文\x1b[0mx",
                 {"中文x"},
                 "0-3:1/0/- 4-4:7/0/- 5" + kRest,
                 {0, 5}},
        WideCase{"EmojiAndFullwidth", "😀Ａ!", {"😀Ａ!"}, "0-4:7/0/- 5" + kRest, {0, 5}},
        WideCase{"CombiningMarksJoinTheirCharacter",
                 "e\xcc\x81t\xcc\x88\xcc\xa3!",
                 {"e\xcc\x81t\xcc\x88\xcc\xa3!"},
                 "0-2:7/0/- 3" + kRest,
                 {0, 3}},
        WideCase{"VariationSelectorAndZwjTakeNoCell",
                 "☃\xef\xb8\x8f|👨\xe2\x80\x8d👩|",
                 {"☃\xef\xb8\x8f|👨\xe2\x80\x8d👩|"},
                 "",
                 {0, 7}},
        WideCase{"WideAtTheLastColumnWrapsFirst",
                 std::string(79, 'x') + "中y",
                 {std::string(79, 'x'), "中y"},
                 "",
                 {1, 3}},
        WideCase{"WideFillingTheRowThenAMark",
                 std::string(78, 'x') + "中\xcc\x81z",
                 {std::string(78, 'x') + "中\xcc\x81", "z"},
                 "",
                 {1, 1}},
        WideCase{
            "WrittenOverItsRightHalf", "中文\x1b[1;2Hb", {" b文"}, "0-3:7/0/- 4" + kRest, {0, 2}},
        WideCase{"ErasedFromItsRightHalf", "ab中文\x1b[1;4H\x1b[K", {"ab"}, "", {0, 3}},
        WideCase{"BackspaceTakesBothHalves", "a中\b", {"a"}, "", {0, 1}},
        // A malformed sequence is one U+FFFD of one cell and never takes a character after it
        // (0xFE rather than 0xFF, which is telnet's IAC).
        WideCase{"InvalidBytesBeforeWideCharacters",
                 "a\xfe中\xe4\xb8文\xed\xa0\x80"
                 "b",
                 {"a\xef\xbf\xbd中\xef\xbf\xbd文\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"
                  "b"},
                 "0-10:7/0/- 11" + kRest,
                 {0, 11}},
        WideCase{"AMarkAfterAnInvalidByteJoinsTheReplacement",
                 "\xc3\xcc\x81x",
                 {"\xef\xbf\xbd\xcc\x81x"},
                 "",
                 {0, 2}}),
    [](const testing::TestParamInfo<WideCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kestrune::test
