#include <gtest/gtest.h>

#include <optional>

#include "TerminalFixture.h"

namespace kestrune::test {
namespace {

// One transcript: chunks in, and what the screen, the returned texts and the cursor show after
// the last chunk. Empty expectations are not checked.
struct StreamCase {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<std::string> rows = {};   // live-screen rows from the top
    std::vector<std::string> attrs = {};  // hex attributes of the first cells of each row
    std::vector<std::string> texts = {};  // returned text per chunk
    std::optional<CellPosition> cursor = std::nullopt;
    int tabWidth = 0;
    std::uint8_t defaultColor = 7;
};

void PrintTo(const StreamCase& c, std::ostream* os) {
    *os << c.name;
}

class StreamParser : public testing::TestWithParam<StreamCase> {};

TEST_P(StreamParser, Transcript) {
    const StreamCase& c = GetParam();
    TerminalFixture t;
    t.vt.TabWidth = c.tabWidth;
    t.vt.DefaultColor = c.defaultColor;
    t.FeedAll(c.chunks);
    if (!c.rows.empty()) {
        EXPECT_EQ(t.Rows(static_cast<int>(c.rows.size())), c.rows);
    }
    for (std::size_t r = 0; r < c.attrs.size(); ++r) {
        EXPECT_EQ(t.Attrs(static_cast<int>(r), static_cast<int>(c.attrs[r].size() / 2)), c.attrs[r])
            << "row " << r;
    }
    if (!c.texts.empty()) {
        EXPECT_EQ(t.texts, c.texts);
    }
    if (c.cursor) {
        EXPECT_EQ(t.vt.Cursor(), *c.cursor);
    }
    EXPECT_TRUE(t.replies.empty());
}

const std::string kEsc = "\x1b";

std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StreamParser,
    testing::Values(
        StreamCase{"SgrSplitAcrossCalls", {"\x1b[3", "1mX"}, {"X"}, {"01"}, {"", "X"}},
        StreamCase{"LineFeedStartsColumnZero",
                   {"abc", "\r\n", "def"},
                   {"abc", "def"},
                   {},
                   {"abc", "\n", "def"},
                   CellPosition{1, 3}},
        StreamCase{"CarriageReturnAloneStays", {"ab\rc"}, {"abc"}, {}, {"abc"}},
        StreamCase{"LoneEscapeIsText", {"\x1bX"}, {"\x1bX"}, {}, {"\x1bX"}},
        StreamCase{"EscapeBeforeEscapeBracket",
                   {"\x1b\x1b[31mA"},
                   {"\x1b"
                    "A"},
                   {"0701"},
                   {"\x1b"
                    "A"}},
        StreamCase{"EscapeAtEndOfCallWaits", {"ab\x1b", "Yc"}, {"ab\x1bYc"}, {}, {"ab", "\x1bYc"}},
        StreamCase{"TabStopsEveryNinthColumn",
                   {"\tx\ty"},
                   {"        x        y"},
                   {},
                   {"\tx\ty"},
                   CellPosition{0, 18},
                   8},
        StreamCase{"TabAtStopMovesToNext", {"\t\tz"}, {std::string(17, ' ') + "z"}, {}, {}, {}, 8},
        StreamCase{"TabWidthZeroWritesNothing", {"\tx"}, {"x"}, {}, {"\tx"}},
        StreamCase{"TabWidthNotBelowLastColumnIsOff", {"\tx"}, {"x"}, {}, {}, {}, 79},
        StreamCase{"BrightThenPlainKeepsColours", {"\x1b[1;34mA\x1b[mB"}, {"AB"}, {"0c04"}},
        StreamCase{
            "ZeroAloneTakesDefaultColor", {"\x1b[1;44mA\x1b[0mB"}, {}, {"4f02"}, {}, {}, 0, 2},
        StreamCase{"ZeroWithOthersClearsBoldOnly", {"\x1b[1;44m\x1b[0;32mX"}, {}, {"42"}},
        StreamCase{"EmptyElementClearsBright", {"\x1b[1;47;7m\x1b[;31mX\x1b[7mY"}, {}, {"71f1"}},
        // Reverse is a flag now (27 ends it); the attribute shows it as bit 7 flipped.
        StreamCase{"ReverseShowsAsFlippedBit7", {"\x1b[7mA\x1b[7mB\x1b[27mC"}, {}, {"878707"}},
        StreamCase{"SavedAttributeComesBackWith999",
                   {"\x1b[32m\x1b[s\x1b[31mA\x1b[999mB"},
                   {"AB"},
                   {"0102"}},
        StreamCase{"RestoreKeepsAttribute",
                   {"\x1b[2;3H\x1b[s\x1b[32m\x1b[5;5H\x1b[uX"},
                   {"", "  X"},
                   {"", "000002"}},
        StreamCase{"UnknownSgrNumbersIgnored", {"\x1b[4;5;38;90mX"}, {}, {"07"}},
        StreamCase{
            "CursorHomeWithoutParametersStays", {"ab\x1b[Hc"}, {"abc"}, {}, {}, CellPosition{0, 3}},
        StreamCase{"CursorPosition", {"\x1b[5;10H"}, {}, {}, {}, CellPosition{4, 9}},
        StreamCase{"CursorPositionF", {"\x1b[3;2fZ"}, {"", "", " Z"}},
        StreamCase{
            "CursorPositionThreeElementsStays", {"\x1b[5;10;1H"}, {}, {}, {}, CellPosition{0, 0}},
        StreamCase{
            "ForwardContinuesOnNextRow", {"\x1b[3;76H\x1b[10C"}, {}, {}, {}, CellPosition{3, 5}},
        StreamCase{
            "BackwardPastTopClampsRow", {"\x1b[1;6H\x1b[80D"}, {}, {}, {}, CellPosition{0, 5}},
        StreamCase{"BackwardToPreviousRow", {"\x1b[3;2H\x1b[3D"}, {}, {}, {}, CellPosition{1, 78}},
        StreamCase{"DownClampsToLastRow", {"\x1b[100B"}, {}, {}, {}, CellPosition{24, 0}},
        StreamCase{"UpZeroDoesNotMove", {"\x1b[4;1H\x1b[0A"}, {}, {}, {}, CellPosition{3, 0}},
        StreamCase{"UpEmptyElementIsOne", {"\x1b[4;1H\x1b[;A"}, {}, {}, {}, CellPosition{2, 0}},
        StreamCase{"PositionEmptyRowIsOne", {"\x1b[;5H"}, {}, {}, {}, CellPosition{0, 4}},
        StreamCase{"PositionEmptyColumnIsOne", {"\x1b[5;H"}, {}, {}, {}, CellPosition{4, 0}},
        StreamCase{"PositionZeroClamps", {"\x1b[0;0H"}, {}, {}, {}, CellPosition{0, 0}},
        StreamCase{"HugeNumbersSaturate",
                   {"\x1b[99999999999999999999;4294967297H"},
                   {},
                   {},
                   {},
                   CellPosition{24, 79}},
        StreamCase{
            "HugeForwardStaysOnScreen", {"\x1b[99999999999C"}, {}, {}, {}, CellPosition{24, 47}},
        StreamCase{"HugeBackwardStaysOnScreen",
                   {"\x1b[2;5H\x1b[99999999999D"},
                   {},
                   {},
                   {},
                   CellPosition{0, 37}},
        StreamCase{"PrivateSequenceShowsRest", {"\x1b[?25l"}, {"25l"}, {}, {"25l"}},
        StreamCase{"UnknownFinalConsumed", {"\x1b[5qX"}, {"X"}, {}, {"X"}},
        StreamCase{"SilentBytesNeverReturned",
                   {"a\x01"
                    "b\rc"},
                   {"abc"},
                   {},
                   {"abc"}},
        StreamCase{"ByteZeroIsWritten",
                   {std::string("a\0b", 3)},
                   {"a b"},
                   {"070707"},
                   {std::string("a\0b", 3)}},
        StreamCase{"HighBytesAreText",
                   {"\u00a3"
                    "5"},
                   {"\u00a3"
                    "5"},
                   {},
                   {"\u00a3"
                    "5"}},
        // UTF-8: a character is one cell, however many bytes it takes.
        StreamCase{"Utf8CharactersTakeACellEach",
                   {"caf\u00e9 \u20ac \u2603 \u0416"},
                   {"caf\u00e9 \u20ac \u2603 \u0416"},
                   {},
                   {"caf\u00e9 \u20ac \u2603 \u0416"},
                   CellPosition{0, 10}},
        StreamCase{"CharacterSplitAcrossCallsIsKeptWhole",
                   {"a\xe2\x82",
                    "\xac"
                    "b"},
                   {"a\u20ac"
                    "b"},
                   {},
                   {"a",
                    "\u20ac"
                    "b"},
                   CellPosition{0, 3}},
        StreamCase{"FourByteCharacterOverThreeCalls",
                   {"\xf0\x9f", "\x98", "\x80!"},
                   {"\U0001F600!"},
                   {},
                   {"", "", "\U0001F600!"}},
        StreamCase{"MalformedBytesBecomeReplacementsAndKeepTheTextAfterThem",
                   {"a\xfe"
                    "b\xc3(c\xe2\x82"
                    "d\x80"},
                   {"a\ufffd"
                    "b\ufffd(c\ufffd"
                    "d\ufffd"},
                   {},
                   {"a\ufffd"
                    "b\ufffd(c\ufffd"
                    "d\ufffd"},
                   CellPosition{0, 9}},
        // Bytes no character starts with, in the middle of text: each is one U+FFFD and the
        // character after it is read anew.
        StreamCase{"StrayBytesInsideTextAreReplacedOneEach",
                   {"\x80"
                    "abcd\xf5wxyz\xc1\xbf\xe0\x80\x80\xe4\xb8\xad!"},
                   {"\ufffd"
                    "abcd\ufffdwxyz\ufffd\ufffd\ufffd\ufffd\ufffd\u4e2d!"}},
        // Overlong forms, surrogates and values past U+10FFFF: one U+FFFD for each byte that
        // cannot start or continue a well-formed character.
        StreamCase{"OverlongSurrogateAndTooLargeAreReplaced",
                   {"\xc0\xaf"
                    "x\xed\xa0\x80y\xf4\x90\x80\x80z"},
                   {"\ufffd\ufffdx\ufffd\ufffd\ufffdy\ufffd\ufffd\ufffd\ufffdz"}},
        StreamCase{"CutCharacterBeforeAnEscapeSequence",
                   {"a\xe2\x1b[1mb"},
                   {"a\ufffd"
                    "b"},
                   {"07070f"},
                   {"a\ufffd"
                    "b"}},
        StreamCase{"PendingStartThatTheNextCallDoesNotContinue",
                   {"a\xe2", "zz"},
                   {"a\ufffdzz"},
                   {},
                   {"a", "\ufffdzz"}},
        StreamCase{"LongRunOfTwoByteCharactersWraps",
                   {Repeat("\u00e9", 300) + "!"},
                   {Repeat("\u00e9", 80), Repeat("\u00e9", 80), Repeat("\u00e9", 80),
                    Repeat("\u00e9", 60) + "!"},
                   {},
                   {Repeat("\u00e9", 300) + "!"},
                   CellPosition{3, 61}},
        StreamCase{"BackspaceBlanksWithAttribute",
                   {"abc\x1b[31m\b"},
                   {"ab"},
                   {"070701"},
                   {"abc"},
                   CellPosition{0, 2}},
        StreamCase{
            "BackspaceAtColumnZeroBlanksIt", {"a\x1b[1;1H\b"}, {""}, {}, {}, CellPosition{0, 0}},
        StreamCase{"WrapAfterLastColumn",
                   {std::string(80, 'a') + "b"},
                   {std::string(80, 'a'), "b"},
                   {},
                   {},
                   CellPosition{1, 1}},
        StreamCase{
            "ExactlyFullRowWrapsCursor", {std::string(80, 'a')}, {}, {}, {}, CellPosition{1, 0}},
        StreamCase{"EraseInLineFromCursor",
                   {"0123456789abcdef\x1b[1;11H\x1b[K"},
                   {"0123456789"},
                   {"07070707070707070707"
                    "00000000"}},
        StreamCase{"EraseInLineToCursor", {"0123456789\x1b[1;5H\x1b[1K"}, {"     56789"}},
        StreamCase{"EraseInLineZeroIsWholeLine", {"0123\r\nabcd\x1b[0K"}, {"0123", ""}},
        StreamCase{
            "EraseDisplayToCursor", {"aaa\r\nbbb\r\nccc\x1b[2;2H\x1b[1J"}, {"", "  b", "ccc"}},
        StreamCase{
            "EraseDisplayFromCursor", {"aaa\r\nbbb\r\nccc\x1b[2;2H\x1b[J"}, {"aaa", "b", ""}},
        StreamCase{"EraseDisplayAllKeepsCursor",
                   {"aaa\r\nbbb\x1b[2J"},
                   {"", ""},
                   {"0000", "0000"},
                   {},
                   CellPosition{1, 3}},
        StreamCase{"TooManyElementsBeyondBound",
                   // 31 elements of 31, then 32 (the last one kept), then 33 (ignored).
                   {"\x1b[" +
                    [] {
                        std::string s;
                        for (int i = 0; i < 31; ++i)
                            s += "31;";
                        return s;
                    }() +
                    "32;33mX"},
                   {},
                   {"02"}},
        // A 256-colour change whose number is the 33rd element is dropped whole; the 31 codes
        // before it (red after green) still count.
        StreamCase{"ColourPastTheBoundIsDropped",
                   {"\x1b[" + Repeat("32;", 29) + "31;38;5;12mX"},
                   {},
                   {"01"}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(StreamParserScroll, NewLinesPushTopRowIntoHistory) {
    TerminalFixture t(80, 25);
    for (int i = 0; i < 26; ++i) {
        t.Feed("line" + std::to_string(i) + "\n");
    }
    EXPECT_EQ(t.Row(0), "line2");
    EXPECT_EQ(t.Row(23), "line25");
    EXPECT_EQ(t.Row(24), "");
    EXPECT_EQ(t.vt.Cursor(), (CellPosition{24, 0}));
    // The row that scrolled in is blank (spaces, attribute 0), not the line it replaced.
    EXPECT_EQ(t.vt.LiveCell(24, 0), (Cell{U' ', Style{0, 0, 0}}));
    EXPECT_EQ(t.vt.LiveCell(24, 127), (Cell{U' ', Style{0, 0, 0}}));
}

TEST(StreamParserScroll, OneByteChunksGiveTheSameScreenAsOneChunk) {
    const std::string stream =
        "\x1b[1;31mred\x1b[0m\r\n\x1b[5;10Hhere\x1b[K\xff\xfb\x01\xff\xff"
        "\x1b[?7h\ttab\x1b[2;3H\x1b[1Kok\x1b[10D\x1b[s\x1b[u!";
    TerminalFixture whole;
    whole.vt.TabWidth = 8;
    const std::string wholeText = whole.Feed(stream);
    TerminalFixture split;
    split.vt.TabWidth = 8;
    std::string splitText;
    for (char c : stream) {
        splitText += split.Feed(std::string(1, c));
    }
    EXPECT_EQ(splitText, wholeText);
    EXPECT_EQ(split.Rows(25), whole.Rows(25));
    for (int r = 0; r < 25; ++r) {
        EXPECT_EQ(split.Attrs(r, 80), whole.Attrs(r, 80)) << "row " << r;
    }
    EXPECT_EQ(split.vt.Cursor(), whole.vt.Cursor());
    EXPECT_EQ(split.replies, whole.replies);
}

// A long chunk is parsed 4 KB at a time: a character, a combining mark, a control
// sequence or a malformed sequence across the places it is cut at must come out as when the same
// bytes arrive one at a time.
TEST(StreamParserInput, LongChunkGivesTheSameAsOneByteChunks) {
    const std::string straddling[] = {
        "\xe2\x82\xac",         // a three-byte character
        "\x1b[1;38;5;200;44m",  // a control sequence
        "e\xcc\x81",            // a base and its combining mark
        "\xf0\x9f\x98\x80",     // a four-byte, two-cell character
        "\xe2\x82z",            // a malformed sequence and the byte after it
        "\xc3\xa9\x1b[m",       // a two-byte character, then the reset
    };
    std::string stream;
    std::size_t next = 0;
    for (std::size_t cut = 4096; cut <= 6 * 4096; cut += 4096) {
        while (stream.size() + 1 < cut) {
            stream += stream.size() % 61 == 60 ? '\n' : static_cast<char>('a' + stream.size() % 26);
        }
        stream += straddling[next++ % std::size(straddling)];  // starts a byte before the cut
    }
    stream += "\r\nend";
    TerminalFixture whole(80, 500);
    TerminalFixture bytes(80, 500);
    const std::string wholeText = whole.Feed(stream);
    std::string bytesText;
    for (char c : stream) {
        bytesText += bytes.Feed(std::string(1, c));
    }
    EXPECT_EQ(wholeText, bytesText);
    for (int r = 0; r < 500; ++r) {
        ASSERT_EQ(whole.vt.LiveRowUtf8(r), bytes.vt.LiveRowUtf8(r)) << "row " << r;
        ASSERT_EQ(whole.vt.LiveRowStyles(r), bytes.vt.LiveRowStyles(r)) << "row " << r;
    }
    EXPECT_EQ(whole.vt.Cursor(), bytes.vt.Cursor());
    EXPECT_EQ(whole.Row(whole.vt.Cursor().row), "end");
}

// Characters of one and two cells go onto a row together: over wide characters already there, at
// the row's end and with marks between them.
TEST(StreamParserInput, MixedWidthsOnOneRow) {
    const std::string wide = "\xe4\xb8\xad";  // 中
    const std::string mark = "\xcc\x81";      // U+0301
    std::string full;
    for (int i = 0; i < 20; ++i) {
        full += wide;
    }
    struct Case {
        std::string stream;
        std::string row0;
        std::string row1;
    };
    std::string rest;  // the wide characters left of the full row in the first case
    for (int i = 0; i < 16; ++i) {
        rest += wide;
    }
    const Case cases[] = {
        // From the second half of a wide character: its first half becomes a blank, and so
        // does each half the new characters leave without its partner.
        {full + "\x1b[1;2Ha" + wide + "b" + mark + wide + "c",
         " a" + wide + "b" + mark + wide + "c" + rest, ""},
        // No room for both halves in the last column: the wide character starts the next row.
        {std::string(38, '.') + "a" + wide + wide + "b", std::string(38, '.') + "a",
         wide + wide + "b"},
        {std::string(37, '.') + wide + mark + wide + "z", std::string(37, '.') + wide + mark,
         wide + "z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stream);
        TerminalFixture t(40, 5);
        t.Feed(c.stream);
        EXPECT_EQ(t.vt.LiveRowUtf8(0), c.row0);
        EXPECT_EQ(t.vt.LiveRowUtf8(1), c.row1);
    }
}

TEST(StreamParserInput, MoreThanTheRingSizeInOneCallLosesNothing) {
    TerminalFixture t(80, 25);
    std::string big;
    while (big.size() < 40000) {
        big += "\x1b[32m" + std::to_string(big.size()) + "\x1b[m\r\n";
    }
    big += "end";
    const std::string text = t.Feed(big);
    std::string expected;
    for (std::size_t i = 0; i < big.size();) {
        if (big[i] == '\x1b') {
            i = big.find('m', i) + 1;
        } else if (big[i] == '\r') {
            ++i;
        } else {
            expected += big[i++];
        }
    }
    EXPECT_EQ(text, expected);
    EXPECT_EQ(t.Row(24), "end");
}

TEST(StreamParserNotify, OneChangeNotificationPerCall) {
    Terminal vt;
    RecordingObserver observer;
    vt.AddObserver(&observer);
    std::vector<unsigned>& changes = observer.changes;
    vt.AddToAnsiBuffer(std::string(5000, 'x') + "\r\n\x1b[31mred\x1b[2J");
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(changes[0] & Terminal::kContent);
    vt.AddToAnsiBuffer("");
    EXPECT_EQ(changes.size(), 1u);
}

}  // namespace
}  // namespace kestrune::test
