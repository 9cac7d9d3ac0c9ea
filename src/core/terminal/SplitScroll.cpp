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
