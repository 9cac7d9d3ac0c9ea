// The flood rule of screen-reader mode, against a recording speech port and a clock the test
// moves by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ports/Speech.h"
#include "core/session/OutputAnnouncer.h"

namespace kestrune {
namespace {

struct RecordingSpeech : Speech {
    std::vector<std::string> calls;
    bool speaking = false;
    void Say(const std::string& utf8) override { calls.push_back("say " + utf8); }
    void Stop() override { calls.emplace_back("stop"); }
    bool Speaking() const override { return speaking; }
};

struct AnnouncerFixture : ::testing::Test {
    RecordingSpeech speech;
    std::int64_t now = 1000;
    OutputAnnouncer announcer{speech, [this] { return now; }};

    // Moves the clock to each tick the announcer asks for, until nothing waits.
    void RunTicks() {
        for (std::int64_t delay = announcer.Tick(); delay >= 0; delay = announcer.Tick()) {
            now += delay;
        }
    }
    std::vector<std::string> Taken() { return std::exchange(speech.calls, {}); }
};

TEST_F(AnnouncerFixture, LinesAreSaidAsTheyCompleteAtMostOneAGap) {
    EXPECT_EQ(announcer.Output("You are in a hall.\nA door is "), -1);
    EXPECT_EQ(Taken(), (std::vector<std::string>{"say You are in a hall."}));

    // The second line completes 100 ms later: it waits out the rest of the gap.
    now += 100;
    EXPECT_EQ(announcer.Output("north.\n\n   \t\n"), OutputAnnouncer::kLineGapMs - 100);
    EXPECT_EQ(Taken(), std::vector<std::string>{});
    now += OutputAnnouncer::kLineGapMs - 100;
    EXPECT_EQ(announcer.Tick(), -1);
    // Blank lines said nothing.
    EXPECT_EQ(Taken(), (std::vector<std::string>{"say A door is north."}));
}

TEST_F(AnnouncerFixture, AFloodIsSaidAsACountOfTheLinesHeldBack) {
    std::string flood;
    for (int i = 1; i <= 40; ++i) {
        flood += "line " + std::to_string(i) + "\n";
    }
    const std::int64_t start = now;
    announcer.Output(flood);
    RunTicks();
    // Three lines wait their turn (the first is said at once); 37 more are counted, never
    // queued, and the count is said in the next turn.
    EXPECT_EQ(Taken(), (std::vector<std::string>{"say line 1", "say line 2", "say line 3",
                                                 "say 37 more lines"}));
    EXPECT_EQ(now - start, 3 * OutputAnnouncer::kLineGapMs);

    // Output after the count is said again, one line at a time.
    now += OutputAnnouncer::kLineGapMs;
    announcer.Output("line 41\n");
    EXPECT_EQ(Taken(), (std::vector<std::string>{"say line 41"}));
}

TEST_F(AnnouncerFixture, ATypedCommandDropsTheQueueAndItsReplyIsSaidFirst) {
    std::string flood;
    for (int i = 1; i <= 10; ++i) {
        flood += "spam " + std::to_string(i) + "\n";
    }
    announcer.Output(flood);
    now += 10;
    announcer.CommandTyped();
    EXPECT_EQ(announcer.Waiting(), 0u);
    EXPECT_EQ(announcer.HeldBack(), 0u);
    // The reply does not wait for the gap left by what was said before the command.
    now += 10;
    EXPECT_EQ(announcer.Output("You see nothing special.\n"), -1);
    EXPECT_EQ(Taken(),
              (std::vector<std::string>{"say spam 1", "stop", "say You see nothing special."}));
}

TEST_F(AnnouncerFixture, StatusLinesAndPromptsAreSaidAtOnceAheadOfWaitingLines) {
    announcer.Output("one\ntwo\nthree\n");
    announcer.Status("#Connection closed.");
    announcer.Output("HP 20/30 > ");
    announcer.Prompt();
    EXPECT_EQ(Taken(),
              (std::vector<std::string>{"say one", "say #Connection closed.", "say HP 20/30 >"}));
    RunTicks();
    EXPECT_EQ(Taken(), (std::vector<std::string>{"say two", "say three"}));
    // The prompt's text was taken: the line feed that follows it says nothing again.
    now += OutputAnnouncer::kLineGapMs;
    EXPECT_EQ(announcer.Output("\n"), -1);
    EXPECT_EQ(Taken(), std::vector<std::string>{});
}

TEST_F(AnnouncerFixture, WithoutSpokenOutputOnlyStatusAndPromptsAreSaid) {
    announcer.SetSpeakOutput(false);
    announcer.Output("a line\nName: ");
    announcer.Prompt();
    announcer.Status("#Connected.");
    EXPECT_EQ(Taken(), (std::vector<std::string>{"say Name:", "say #Connected."}));
}

TEST_F(AnnouncerFixture, ALongLineIsNotCutOffByTheNext) {
    speech.speaking = true;
    announcer.Output("A very long description of the room that takes seconds to say.\nNext.\n");
    now += OutputAnnouncer::kLineGapMs;
    EXPECT_EQ(announcer.Tick(), OutputAnnouncer::kBusyPollMs);
    now += 5 * OutputAnnouncer::kBusyPollMs;
    EXPECT_EQ(announcer.Tick(), OutputAnnouncer::kBusyPollMs);
    speech.speaking = false;
    EXPECT_EQ(announcer.Tick(), -1);
    EXPECT_EQ(Taken(), (std::vector<std::string>{
                           "say A very long description of the room that takes seconds to say.",
                           "say Next."}));
    // A status line does not wait: it is news now.
    speech.speaking = true;
    announcer.Status("#Connection closed.");
    EXPECT_EQ(Taken(), (std::vector<std::string>{"say #Connection closed."}));
}

TEST_F(AnnouncerFixture, TheStopKeySilencesAndForgetsWhatWaits) {
    announcer.Output("a\nb\nc\nd\ne\n");
    announcer.StopSpeech();
    RunTicks();
    EXPECT_EQ(Taken(), (std::vector<std::string>{"say a", "stop"}));
}

}  // namespace
}  // namespace kestrune
