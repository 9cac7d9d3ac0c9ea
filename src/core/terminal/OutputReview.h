#pragma once

#include <cstdint>
#include <string>

namespace kestrune {

class Terminal;

// Reading the output line by line without leaving the command box: a review point that starts
// on the newest line (the last one with text at or above the cursor) and moves back into the
// scrollback and forward again. It counts lines back from the newest, so it follows the output
// as it grows; Reset puts it on the newest line again.
class OutputReview {
public:
    explicit OutputReview(const Terminal& terminal) : terminal_(terminal) {}

    // Each returns the text of the line it lands on (UTF-8, trailing blanks dropped): a move
    // past either end stays on the last line there is.
    std::string Previous();
    std::string Next();
    std::string Current() const;
    void Reset() { back_ = 0; }
    std::int32_t LinesBack() const { return back_; }

    // The newest `count` lines (at least one, at most what the scrollback holds), oldest first,
    // joined with CR LF, in UTF-8: what the clipboard port is given.
    std::string LastLines(std::int32_t count) const;

private:
    std::int32_t NewestRow() const;
    std::int32_t OldestRow() const;

    const Terminal& terminal_;
    std::int32_t back_ = 0;
};

}  // namespace kestrune
