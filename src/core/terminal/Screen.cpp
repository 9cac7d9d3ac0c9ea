#include "core/terminal/Screen.h"

namespace kestrune {

namespace {

constexpr Cell kBlank{' ', 0};

}  // namespace

Screen::Screen(ScreenListener& listener, std::int32_t columns, std::int32_t rows)
    : listener_(listener),
      ring_(static_cast<std::size_t>(kRingLines) * kLineCells),
      lastColumn_(std::clamp(columns - 1, kMinLastColumn, kMaxLastColumn)),
      lastRow_(std::clamp(rows - 1, kMinLastRow, kMaxLastRow)) {}

void Screen::SetSize(std::int32_t lastColumn, std::int32_t lastRow) {
    lastColumn = std::clamp(lastColumn, kMinLastColumn, kMaxLastColumn);
    lastRow = std::clamp(lastRow, kMinLastRow, kMaxLastRow);
    cursorRow_ = std::clamp(cursorRow_ + (lastRow - lastRow_), 0, lastRow);
    lastColumn_ = lastColumn;
    lastRow_ = lastRow;
    scrollValue_ = std::clamp(scrollValue_, ScrollMinimum(), 0);
}

// ---- Cursor ----------------------------------------------------------------------------------

std::optional<CellPosition> Screen::CursorInView() const {
    const std::int32_t viewRow = cursorRow_ - scrollValue_;
    if (viewRow > lastRow_ || cursorColumn_ > lastColumn_) {
        return std::nullopt;
    }
    return CellPosition{viewRow, cursorColumn_};
}

void Screen::PlaceCursor(std::int64_t row, std::int64_t column) {
    cursorRow_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(row, 0, lastRow_));
    // A narrowing resize leaves the column where it was, possibly past the visible edge; a
    // cursor sequence (up, down, restore) always lands on a visible cell, or the next character
    // would be written where nobody sees it.
    cursorColumn_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(column, 0, lastColumn_));
}

void Screen::SaveCursor() {
    savedRow_ = cursorRow_;
    savedColumn_ = cursorColumn_;
    savedAttribute_ = attribute_;
}

// ---- Writing ---------------------------------------------------------------------------------

void Screen::Tab(std::int32_t width) {
    if (width <= 0 || width >= lastColumn_) {
        return;
    }
    WriteChar(' ');
    while ((cursorColumn_ + 1) % (width + 1) != 0) {
        WriteChar(' ');
    }
}

void Screen::Backspace() {
    if (cursorColumn_ > 0) {
        --cursorColumn_;
    }
    LiveRow(cursorRow_)[cursorColumn_] = Cell{' ', attribute_};
}

void Screen::Newline() {
    cursorColumn_ = 0;
    if (cursorRow_ < lastRow_) {
        ++cursorRow_;
        return;
    }
    bottom_ = (bottom_ + 1) & kRingMask;
    if (scrollValue_ < 0 && scrollValue_ > ScrollMinimum()) {
        --scrollValue_;  // the lines on view stay put while new ones arrive below
        listener_.Notify(TerminalObserver::kScroll);
    }
    listener_.LineReused(bottom_);
    Cell* row = LiveRow(lastRow_);
    std::fill(row, row + kLineCells, kBlank);
}

void Screen::EraseCells(CellPosition first, CellPosition last) {
    for (std::int32_t r = first.row; r <= last.row; ++r) {
        const std::int32_t from = r == first.row ? first.column : 0;
        const std::int32_t to = r == last.row ? last.column : kLineCells - 1;
        if (from > to) {
            continue;
        }
        Cell* row = LiveRow(r);
        std::fill(row + from, row + to + 1, kBlank);
    }
}

// ---- The ring --------------------------------------------------------------------------------

std::span<const Cell, Screen::kLineCells> Screen::Line(std::int32_t ringLine) const {
    const auto offset = static_cast<std::size_t>(ringLine & kRingMask) * kLineCells;
    return std::span<const Cell, kLineCells>(ring_.data() + offset, kLineCells);
}

const Cell& Screen::LiveCell(std::int32_t row, std::int32_t column) const {
    return Line(LiveLine(row))[static_cast<std::size_t>(column & (kLineCells - 1))];
}

std::string Screen::LiveRowText(std::int32_t row) const {
    std::string text;
    for (std::int32_t c = 0; c < Columns(); ++c) {
        const std::uint8_t ch = LiveCell(row, c).ch;
        text.push_back(ch == 0 ? ' ' : static_cast<char>(ch));
    }
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// ---- Scrolling -------------------------------------------------------------------------------

void Screen::SetScrollValue(std::int32_t value) {
    value = std::clamp(value, ScrollMinimum(), 0);
    if (value != scrollValue_) {
        scrollValue_ = value;
        listener_.Notify(TerminalObserver::kScroll);
    }
}

void Screen::GotoBottom() {
    scrollValue_ = 0;
    listener_.Notify(TerminalObserver::kScroll);
}

}  // namespace kestrune
