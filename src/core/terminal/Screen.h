#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/terminal/TerminalObserver.h"

namespace kestrune {

// One cell of the screen ring: a Windows-1252 byte and its colour attribute. Attribute bits 0-3
// are the foreground palette index (bit 3 bright), bits 4-7 the background index (bit 7 bright).
// Every layer uses this one type, so a wider character later changes only this definition.
struct Cell {
    std::uint8_t ch = 0;
    std::uint8_t attr = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// A position on the live screen or in the view: 0-based row and column.
struct CellPosition {
    std::int32_t row = 0;
    std::int32_t column = 0;
    friend bool operator==(const CellPosition&, const CellPosition&) = default;
};

// What the screen tells its owner while it changes.
class ScreenListener : public ChangeSink {
public:
    // Scrolling took the oldest ring line for the new last row; whatever pointed at it (the
    // selection) must move.
    virtual void LineReused(std::int32_t ringLine) = 0;

protected:
    ~ScreenListener() = default;
};

// The screen: a ring of lines holding the live screen and the history above it, the cursor with
// the attribute it writes in, and the scroll value of the view. Scrolling is one index step: the
// oldest line of the ring becomes the new last row.
class Screen {
public:
    static constexpr std::int32_t kRingLines = 8192;
    static constexpr std::int32_t kLineCells = 128;
    static constexpr std::int32_t kMinLastColumn = 30;
    static constexpr std::int32_t kMaxLastColumn = kLineCells - 1;
    static constexpr std::int32_t kMinLastRow = 1;
    static constexpr std::int32_t kMaxLastRow = kRingLines - 1;

    // Blank, of the given size (clamped as SetSize clamps), the cursor at the top left.
    Screen(ScreenListener& listener, std::int32_t columns, std::int32_t rows);

    // ---- Size ---------------------------------------------------------------------------------

    // Clamps to 30..127 and 1..8191. The cursor keeps its ring line: a taller screen shows more
    // history at the top, a shorter one pushes its top rows into the history.
    void SetSize(std::int32_t lastColumn, std::int32_t lastRow);
    std::int32_t LastColumn() const { return lastColumn_; }
    std::int32_t LastRow() const { return lastRow_; }
    std::int32_t Columns() const { return lastColumn_ + 1; }
    std::int32_t Rows() const { return lastRow_ + 1; }

    // ---- Cursor and attribute -----------------------------------------------------------------

    CellPosition Cursor() const { return {cursorRow_, cursorColumn_}; }
    // The cursor's place in the view, when it is inside the visible rows and columns.
    std::optional<CellPosition> CursorInView() const;
    // Clamped onto the visible screen.
    void PlaceCursor(std::int64_t row, std::int64_t column);
    std::uint8_t Attribute() const { return attribute_; }
    void SetAttribute(std::uint8_t attribute) { attribute_ = attribute; }
    // Keeps the cursor's place and attribute; restoring them is up to the caller.
    void SaveCursor();
    CellPosition SavedCursor() const { return {savedRow_, savedColumn_}; }
    std::uint8_t SavedAttribute() const { return savedAttribute_; }

    // ---- Writing ------------------------------------------------------------------------------

    // Writes bytes at the cursor in the current attribute, wrapping after the last column.
    void WriteRun(const std::uint8_t* p, std::size_t n) {
        while (n > 0) {
            // After a narrowing resize the column may already be past the edge: one character is
            // still written there before the wrap, as a single write would do.
            const std::int32_t room = std::max(lastColumn_ - cursorColumn_ + 1, 1);
            const std::size_t k = std::min(n, static_cast<std::size_t>(room));
            Cell* cell = LiveRow(cursorRow_) + cursorColumn_;
            for (std::size_t i = 0; i < k; ++i) {
                cell[i] = Cell{p[i], attribute_};
            }
            cursorColumn_ += static_cast<std::int32_t>(k);
            p += k;
            n -= k;
            if (cursorColumn_ > lastColumn_) {
                Newline();
            }
        }
    }
    void WriteChar(std::uint8_t byte) { WriteRun(&byte, 1); }
    // Spaces up to the next stop, where (column + 1) is a multiple of (width + 1): 8, 17, 26 for
    // a width of 8; a tab written at a stop moves on to the next one. A width of 0 or below, or
    // one not below the last column, writes nothing.
    void Tab(std::int32_t width);
    void Backspace();
    // Column 0 of the next row, scrolling at the last row.
    void Newline();
    // The cells from `first` to `last` in reading order, on the live screen, become blanks;
    // a row's range runs to the end of the ring line, beyond the visible columns.
    void EraseCells(CellPosition first, CellPosition last);

    // ---- The ring -----------------------------------------------------------------------------

    // Ring line shown as the last row of the live screen.
    std::int32_t BottomIndex() const { return bottom_; }
    // Ring line of live-screen row `row` (0 = top) and of view row `viewRow` (scroll applied).
    std::int32_t LiveLine(std::int32_t row) const { return (bottom_ + row - lastRow_) & kRingMask; }
    std::int32_t ViewLine(std::int32_t viewRow) const {
        return (bottom_ + viewRow - lastRow_ + scrollValue_) & kRingMask;
    }
    // All 128 cells of a ring line (index taken modulo the ring size).
    std::span<const Cell, kLineCells> Line(std::int32_t ringLine) const;
    const Cell& LiveCell(std::int32_t row, std::int32_t column) const;
    // The visible columns of live-screen row `row` as bytes: a never-written cell reads as a
    // blank and trailing blanks are dropped (the form of a screen dump).
    std::string LiveRowText(std::int32_t row) const;
    // Lines by age, the oldest line of the ring first. Comparing raw ring indexes would turn an
    // order around as soon as it spans the place where the ring wraps.
    std::int32_t Age(std::int32_t ringLine) const { return (ringLine - bottom_ - 1) & kRingMask; }
    static std::int32_t NextLine(std::int32_t ringLine) { return (ringLine + 1) & kRingMask; }

    // ---- Scrolling the view -------------------------------------------------------------------

    // Value 0 is the live screen, -k the view moved k lines back.
    std::int32_t ScrollValue() const { return scrollValue_; }
    std::int32_t ScrollMinimum() const { return lastRow_ - kMaxLastRow; }
    std::int32_t ScrollLargeStep() const { return lastRow_; }
    // Clamped into ScrollMinimum()..0.
    void SetScrollValue(std::int32_t value);
    void GotoBottom();

private:
    static constexpr std::int32_t kRingMask = kRingLines - 1;
    static_assert((kRingLines & kRingMask) == 0, "ring positions wrap by masking");

    Cell* LiveRow(std::int32_t row) {
        return ring_.data() + static_cast<std::size_t>(LiveLine(row)) * kLineCells;
    }

    ScreenListener& listener_;
    std::vector<Cell> ring_;
    std::int32_t bottom_ = 0;
    std::int32_t lastColumn_ = 79;
    std::int32_t lastRow_ = 24;
    std::int32_t cursorRow_ = 0;
    std::int32_t cursorColumn_ = 0;
    std::uint8_t attribute_ = 7;
    std::int32_t savedRow_ = 0;
    std::int32_t savedColumn_ = 0;
    std::uint8_t savedAttribute_ = 7;
    std::int32_t scrollValue_ = 0;
};

}  // namespace kestrune
