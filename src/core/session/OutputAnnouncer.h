#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace kestrune {

class Speech;

// What a blind player hears of a session in screen-reader mode. Status lines and prompts are said
// at once; the server's lines are said one at a time, at most one every kLineGapMs, and a flood
// is not queued without end: past kMaxWaiting lines the rest are only counted and said as
// "N more lines". A line is never cut off by the next (a synthesizer stops what it says when
// given more): the next waits until the speech port has finished. A typed command silences what is
// waiting, so the reply to it comes first.
//
// The owner feeds it what the terminal showed and calls Tick when the returned delay has passed;
// the clock is handed in (milliseconds, monotonic), so nothing here waits or starts a timer.
class OutputAnnouncer {
public:
    using Clock = std::function<std::int64_t()>;

    static constexpr std::int64_t kLineGapMs = 350;  // about three lines a second
    // How often a line waiting for the synthesizer to finish the one before asks again.
    static constexpr std::int64_t kBusyPollMs = 100;
    static constexpr std::size_t kMaxWaiting = 3;

    OutputAnnouncer(Speech& speech, Clock clock);

    // Whether the server's lines are spoken; status lines and prompts are, either way.
    void SetSpeakOutput(bool on);
    bool SpeakOutput() const { return speakOutput_; }

    // The server's text as the terminal showed it (UTF-8, LF ends a line). Each line it completes
    // is said now or waits its turn. Returns the delay for the next Tick, -1 for none.
    std::int64_t Output(std::string_view text);
    // A status line of the program's own ("#Connected ..."): said at once.
    void Status(std::string_view line);
    // The server marked its open line as a prompt (GA or EOR): said at once.
    void Prompt();
    // The player sent a command: speech stops and what waits is dropped, so the next output is
    // the first thing said.
    void CommandTyped();
    // The player's stop key: silence, and nothing waiting any more.
    void StopSpeech();

    // Says the next waiting line, or the count of those held back, once its turn has come.
    // Returns the milliseconds until it should be called again, -1 when nothing waits.
    std::int64_t Tick();

    std::size_t Waiting() const { return waiting_.size(); }
    std::size_t HeldBack() const { return heldBack_; }

private:
    void SayNow(const std::string& text);
    void Drop();

    Speech& speech_;
    Clock clock_;
    bool speakOutput_ = true;
    std::string openLine_;  // the server's text since its last line feed
    std::deque<std::string> waiting_;
    std::size_t heldBack_ = 0;  // lines past kMaxWaiting, said as a count
    std::int64_t lastSaid_ = 0;
    bool saidAny_ = false;
};

}  // namespace kestrune
