#pragma once

#include <string>

namespace kestrune {

// A speech synthesizer (on Linux, speech-dispatcher, which the screen reader speaks through too).
// Text crosses this port as UTF-8: what is spoken may hold any character the server sent.
class Speech {
public:
    virtual ~Speech() = default;

    // Starts saying the text, cutting off whatever is being said.
    virtual void Say(const std::string& utf8) = 0;
    // Silence at once.
    virtual void Stop() = 0;
    // Still saying the last text: a synthesizer that cuts off what it says on the next Say is
    // given its time.
    virtual bool Speaking() const { return false; }
};

}  // namespace kestrune
