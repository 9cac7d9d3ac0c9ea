#include "core/session/OutputAnnouncer.h"

#include <utility>

#include "core/ports/Speech.h"

namespace kestrune {

namespace {

// Tabs and line ends read as one blank between words; a line of blanks says nothing.
std::string spokenText(std::string_view line) {
    std::string text;
    for (const char c : line) {
        const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (!blank) {
            text.push_back(c);
        } else if (!text.empty() && text.back() != ' ') {
            text.push_back(' ');
        }
    }
    if (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

}  // namespace

OutputAnnouncer::OutputAnnouncer(Speech& speech, Clock clock)
    : speech_(speech), clock_(std::move(clock)) {}

void OutputAnnouncer::SetSpeakOutput(bool on) {
    speakOutput_ = on;
    if (!on) {
        waiting_.clear();
        heldBack_ = 0;
    }
}

std::int64_t OutputAnnouncer::Output(std::string_view text) {
    for (const char c : text) {
        if (c != '\n') {
            openLine_.push_back(c);
            continue;
        }
        std::string line = spokenText(std::exchange(openLine_, {}));
        if (!speakOutput_ || line.empty()) {
            continue;
        }
        // Once lines are held back, later ones are too: the count stays in order with what is
        // said before it.
        if (heldBack_ == 0 && waiting_.size() < kMaxWaiting) {
            waiting_.push_back(std::move(line));
        } else {
            ++heldBack_;
        }
    }
    return Tick();
}

void OutputAnnouncer::Status(std::string_view line) {
    const std::string text = spokenText(line);
    if (!text.empty()) {
        SayNow(text);
    }
}

void OutputAnnouncer::Prompt() {
    const std::string text = spokenText(std::exchange(openLine_, {}));
    if (!text.empty()) {
        SayNow(text);
    }
}

void OutputAnnouncer::CommandTyped() {
    Drop();
    openLine_.clear();
    saidAny_ = false;  // the reply is said as soon as it comes
}

void OutputAnnouncer::StopSpeech() {
    Drop();
}

std::int64_t OutputAnnouncer::Tick() {
    if (waiting_.empty() && heldBack_ == 0) {
        return -1;
    }
    const std::int64_t now = clock_();
    if (saidAny_ && now - lastSaid_ < kLineGapMs) {
        return kLineGapMs - (now - lastSaid_);
    }
    if (saidAny_ && speech_.Speaking()) {
        return kBusyPollMs;
    }
    if (!waiting_.empty()) {
        SayNow(waiting_.front());
        waiting_.pop_front();
    } else {
        SayNow(std::to_string(heldBack_) + (heldBack_ == 1 ? " more line" : " more lines"));
        heldBack_ = 0;
    }
    return waiting_.empty() && heldBack_ == 0 ? -1 : kLineGapMs;
}

void OutputAnnouncer::SayNow(const std::string& text) {
    speech_.Say(text);
    lastSaid_ = clock_();
    saidAny_ = true;
}

void OutputAnnouncer::Drop() {
    speech_.Stop();
    waiting_.clear();
    heldBack_ = 0;
}

}  // namespace kestrune
