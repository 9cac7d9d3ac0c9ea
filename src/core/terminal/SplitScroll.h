#pragma once

#include <cstdint>
#include <optional>

namespace kestrune {

class Terminal;

// The view split while the player reads back: the upper part stays where the player scrolled
// (the terminal's scroll value, which already holds its lines still while new ones arrive), the
// lower part, about a third of the rows, keeps showing the newest rows of the live screen.
// Reaching the bottom closes the split; a view too short to share stays whole.
class SplitScroll {
public:
    // Fewer rows than this are not split: two parts of one or two rows each show nothing useful.
    static constexpr std::int32_t kMinRows = 6;

    explicit SplitScroll(const Terminal& terminal) : terminal_(terminal) {}

    // Whether the terminal's view is shown split now.
    static bool Shown(const Terminal& terminal);
    bool Shown() const { return Shown(terminal_); }
    // Rows of the live part below the divider (0 when not split) and of the upper part.
    std::int32_t LowerRows() const;
    std::int32_t UpperRows() const;
    // The ring line drawn at view row `row` (0 = top of the control): the scrolled view in the
    // upper part, the live screen's last rows in the lower part.
    std::int32_t LineAt(std::int32_t row) const;
    bool InLowerPart(std::int32_t row) const { return row >= UpperRows(); }

    // The scroll value that brings ring line `line` into view: none (nullopt) when it is on view
    // already, in the lower part or in the whole view; otherwise the split's upper part with the
    // line in its middle, or as near as the history's ends allow.
    std::optional<std::int32_t> ScrollValueShowing(std::int32_t line) const;

    // The upper part's top line, by its distance from the live screen's last row, for keeping it
    // in place across a change of the screen's height.
    struct Anchor {
        bool shown = false;
        std::int32_t columns = 0;
        std::int32_t linesAbove = 0;  // from the top line down to the last row
    };
    Anchor Remember() const;
    // After a resize: the same line goes back to the top of the upper part. A new width lays the
    // lines out anew, and then the old scroll value (as the screen clamped it) stands.
    void Restore(const Anchor& anchor, Terminal& terminal) const;

private:
    const Terminal& terminal_;
};

}  // namespace kestrune
