// Reading the output line by line: the review point over the screen and its scrollback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/terminal/OutputReview.h"
#include "core/terminal/Terminal.h"

namespace kestrune {
namespace {

TEST(OutputReview, WalksBackIntoTheScrollbackAndStopsAtBothEnds) {
    Terminal vt(40, 3, Terminal::kRingLines);
    vt.Write("first\r\nsecond\r\nthird\r\nfourth\r\nfifth\r\n");  // two lines scrolled off
    OutputReview review(vt);

    // The final line break leaves the cursor on an empty row, which is not counted: the newest
    // line is the last one with text.
    EXPECT_EQ(review.Current(), "fifth");
    std::vector<std::string> back;
    for (int i = 0; i < 6; ++i) {
        back.push_back(review.Previous());
    }
    // The fourth step reaches "first"; the two extra steps stay there.
    EXPECT_EQ(back,
              (std::vector<std::string>{"fourth", "third", "second", "first", "first", "first"}));
    // One step forward is enough to leave "first", so steps past the oldest line must not be added
    // to the distance back.
    EXPECT_EQ(review.Next(), "second");
    review.Reset();
    // Reset returns to the newest line, where Next has nowhere to go and repeats it.
    EXPECT_EQ(review.Next(), "fifth");
}

TEST(OutputReview, FollowsNewOutputCountingBackFromTheNewestLine) {
    Terminal vt(40, 5);
    vt.Write("a\r\nb\r\nc");
    OutputReview review(vt);
    EXPECT_EQ(review.Previous(), "b");
    vt.Write("\r\nd\r\n");
    // Still one line back from the newest, which is now "d".
    EXPECT_EQ(review.Current(), "c");
}

TEST(OutputReview, LastLinesGivesTheNewestLinesOldestFirst) {
    Terminal vt(40, 3);
    vt.Write("one\r\ntwo\r\nthree\r\nfour  \r\n");
    const OutputReview review(vt);
    struct Case {
        std::int32_t count;
        std::string text;
    };
    // A count of 0 still gives one line, and 100 is cut to the four that exist. The spaces written
    // after "four" are dropped.
    for (const Case& c :
         {Case{2, "three\r\nfour"}, Case{0, "four"}, Case{4, "one\r\ntwo\r\nthree\r\nfour"},
          Case{100, "one\r\ntwo\r\nthree\r\nfour"}}) {
        EXPECT_EQ(review.LastLines(c.count), c.text) << c.count;
    }
}

TEST(OutputReview, ABlankTerminalReadsAsAnEmptyLine) {
    Terminal vt(40, 5);
    OutputReview review(vt);
    EXPECT_EQ(review.Previous(), "");
    EXPECT_EQ(review.LastLines(3), "");
}

}  // namespace
}  // namespace kestrune
