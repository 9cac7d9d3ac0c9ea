#include "core/terminal/SplitScroll.h"

#include <algorithm>

#include "core/terminal/Terminal.h"

namespace kestrune {

bool SplitScroll::Shown(const Terminal& terminal) {
    return terminal.ScrollValue() < 0 && terminal.Rows() >= kMinRows;
}

std::int32_t SplitScroll::LowerRows() const {
    return Shown() ? std::max<std::int32_t>(2, terminal_.Rows() / 3) : 0;
}

std::int32_t SplitScroll::UpperRows() const {
    return terminal_.Rows() - LowerRows();
}

std::int32_t SplitScroll::LineAt(std::int32_t row) const {
    return InLowerPart(row) ? terminal_.LiveLine(row) : terminal_.ViewLine(row);
}

std::optional<std::int32_t> SplitScroll::ScrollValueShowing(std::int32_t line) const {
    const std::int32_t ring = terminal_.RingLines();
    // How far above the live screen's last row the line lies.
    const std::int32_t above = ((terminal_.BottomIndex() - line) % ring + ring) % ring;
    const std::int32_t lastRow = terminal_.LastRow();
    for (std::int32_t row = 0; row <= lastRow; ++row) {
        if (LineAt(row) == line) {
            return std::nullopt;
        }
    }
    if (terminal_.ScrollValue() == 0 && above <= lastRow) {
        return std::nullopt;
    }
    // ViewLine(row) = bottom - lastRow + row + scroll; the split takes the lower rows.
    const std::int32_t upperRows = terminal_.Rows() >= kMinRows
                                       ? terminal_.Rows() - std::max(2, terminal_.Rows() / 3)
                                       : terminal_.Rows();
    const std::int32_t value = lastRow - above - upperRows / 2;
    return std::clamp(value, terminal_.ScrollMinimum(), -1);
}

SplitScroll::Anchor SplitScroll::Remember() const {
    // ViewLine(0) = bottom - last row + scroll value: the top line lies this far above the bottom.
    return Anchor{terminal_.ScrollValue() < 0, terminal_.Columns(),
                  terminal_.LastRow() - terminal_.ScrollValue()};
}

void SplitScroll::Restore(const Anchor& anchor, Terminal& terminal) const {
    if (!anchor.shown || anchor.columns != terminal.Columns()) {
        return;
    }
    // Still scrolled back by at least a line: a taller screen must not close the split.
    terminal.SetScrollValue(std::min(terminal.LastRow() - anchor.linesAbove, -1));
}

}  // namespace kestrune
