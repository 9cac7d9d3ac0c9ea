#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/commands/LiteralScanner.h"
#include "core/commands/RuleCollection.h"
#include "core/commands/RuleItems.h"

namespace kestrune {

// Actions search the plain text the terminal put on the screen, kept in a rolling buffer of the
// last kBufferSize characters (UTF-8, so up to four times as many bytes); each action has its own
// position in it (SearchFromIdx, a byte of the buffer, 1-based).
class ActionCollection : public RuleCollection<Action> {
public:
    static constexpr std::int32_t kBufferSize = 2048;

    ActionCollection();

    // Appends the text and runs every enabled action with a pattern over what it has not yet
    // searched; each match runs the action's command through the session's EvaluateCommand.
    void Evaluate(std::string_view text);
    void AppendToBuffer(std::string_view text);
    void ScanAction(Action& action);

    const std::string& ActionBuffer() const { return buffer_; }

protected:
    const char* ClassName() const override { return "ActionCollection"; }

private:
    // Absolute stream position (in bytes) of the buffer's first byte, and of buffer position
    // `searchFromIdx` (1-based, a byte of the buffer's UTF-8).
    std::int64_t bufferStart() const {
        return appended_ - static_cast<std::int64_t>(buffer_.size());
    }
    std::int64_t streamPositionOf(std::int32_t searchFromIdx) const {
        return bufferStart() + searchFromIdx - 1;
    }

    // Brings the literal filter up to date with the buffer; `added` characters arrived at `from`.
    void refreshFilter(std::int64_t from, std::size_t added);
    // Returns whether the action fired. With a filter index, stops as soon as the filter rules a
    // match out.
    static constexpr std::size_t kNoFilter = static_cast<std::size_t>(-1);
    bool scan(Action& action, std::size_t filterIndex);

    std::string buffer_;
    std::int64_t appended_ = 0;  // bytes that have entered the buffer so far
    RulePrefilter filter_;
    std::int64_t scannedUpTo_ = 0;  // the filter has seen the stream up to here
};

}  // namespace kestrune
