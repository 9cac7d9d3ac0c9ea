#include "core/terminal/OutputReview.h"

#include <algorithm>

#include "core/terminal/Terminal.h"

namespace kestrune {

// Live rows run from the oldest scrollback line (a negative row) to LastRow; the newest line is
// the last with text on or above the cursor's row, or the cursor's row on a blank screen.
std::int32_t OutputReview::NewestRow() const {
    const std::int32_t oldest = terminal_.LastRow() - (terminal_.RingLines() - 1);
    for (std::int32_t row = terminal_.Cursor().row; row >= oldest; --row) {
        if (!terminal_.LiveRowText(row).empty()) {
            return row;
        }
    }
    return terminal_.Cursor().row;
}

// The first line with text: scrollback lines never written are not part of the output.
std::int32_t OutputReview::OldestRow() const {
    const std::int32_t cursorRow = terminal_.Cursor().row;
    for (std::int32_t row = terminal_.LastRow() - (terminal_.RingLines() - 1); row < cursorRow;
         ++row) {
        if (!terminal_.LiveRowText(row).empty()) {
            return row;
        }
    }
    return cursorRow;
}

std::string OutputReview::Previous() {
    back_ = std::min(back_ + 1, NewestRow() - OldestRow());
    return Current();
}

std::string OutputReview::Next() {
    back_ = std::max(back_ - 1, 0);
    return Current();
}

std::string OutputReview::Current() const {
    const std::int32_t row = std::max(NewestRow() - back_, OldestRow());
    return terminal_.LiveRowUtf8(row);
}

std::string OutputReview::LastLines(std::int32_t count) const {
    const std::int32_t newest = NewestRow();
    const std::int32_t first = std::max(newest - std::max(count, 1) + 1, OldestRow());
    std::string text;
    for (std::int32_t row = first; row <= newest; ++row) {
        if (row != first) {
            text += "\r\n";
        }
        text += terminal_.LiveRowText(row);
    }
    return text;
}

}  // namespace kestrune
