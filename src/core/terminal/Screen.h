#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/terminal/PlainText.h"
#include "core/terminal/Style.h"
#include "core/terminal/TerminalObserver.h"

namespace kestrune {

// One cell of the screen: a character (a Unicode scalar; 0 for a cell never written) and its
// style. The 8-bit attribute of the 16-colour model is derived from the style. A wide character
// takes its cell and the next, which holds kContinuation in the same style.
struct Cell {
    // Beyond Unicode, so no character written can be taken for it.
    static constexpr char32_t kContinuation = 0x110000;

    char32_t ch = 0;
    Style style{0, 0, 0};
    std::uint8_t Attribute() const { return style.Attribute(); }
    bool IsContinuation() const { return ch == kContinuation; }
    friend bool operator==(const Cell&, const Cell&) = default;
};

// The byte store of a line's characters: a length and a room of 32 bits each beside the bytes,
// written in place without the zero fill a resize would do first.
class LineBytes {
public:
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    std::uint8_t* data() { return data_.get(); }
    const std::uint8_t* data() const { return data_.get(); }
    std::uint8_t operator[](std::size_t i) const { return data_[i]; }
    std::uint8_t& operator[](std::size_t i) { return data_[i]; }
    // Where `n` more bytes go, past the end; Commit then counts them in.
    std::uint8_t* Extend(std::size_t n) {
        if (capacity_ - size_ < n) {
            Grow(size_ + n);
        }
        return data_.get() + size_;
    }
    void Commit(std::size_t n) { size_ += static_cast<std::uint32_t>(n); }
    void Resize(std::size_t n, std::uint8_t fill);
    void Clear() { size_ = 0; }
    // The room becomes the bytes stored and `headroom` more.
    void Fit(std::size_t headroom);
    void Release() {
        data_.reset();
        size_ = capacity_ = 0;
    }

private:
    void Grow(std::size_t needed);

    std::unique_ptr<std::uint8_t[]> data_;
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 0;
};

// One line of the ring. It stores only the cells written so far, as their characters and the
// runs of equal style over them (a line of text usually has a few), so its memory follows its
// text. The characters take one byte each while all of them are below U+0100 (nearly all MUD
// text) and four once one is not. The cells after the stored ones read as never written or,
// once the line was blanked (scrolled in, erased to its end), as blanks.
class ScreenLine {
public:
    // A style from column `first` up to the next run's first column or the line's end.
    struct Run {
        std::int32_t first = 0;
        Style style;
    };

    // Combining marks (and other characters of no width) kept on one cell; later ones are
    // dropped, so that a flood of marks cannot grow a line without end.
    static constexpr std::size_t kMaxMarks = 4;

    bool wrapped = false;    // the terminal continued it on the next line (no line feed ended it)
    bool blankTail = false;  // the cells past the stored ones are blanks, not never written

    std::int32_t Size() const {
        return static_cast<std::int32_t>(wide_ ? data_.size() / sizeof(char32_t) : data_.size());
    }
    Cell At(std::int32_t column) const;
    // The character of stored cell `column` (0 <= column < Size()), without its style.
    char32_t CharAt(std::int32_t column) const { return CharAt(static_cast<std::size_t>(column)); }
    const std::vector<Run>& Runs() const { return runs_; }
    // The marks joined to the character of a stored cell, in the order they came; empty for
    // nearly every cell.
    std::u32string_view MarksAt(std::int32_t column) const;
    // Joins `mark` to the stored cell `column` unless it holds kMaxMarks already.
    void AddMark(std::int32_t column, char32_t mark);
    bool HasMarks() const { return marks_ && !marks_->empty(); }

    // Writes `n` characters from column `column` in one style; the cells up to it are stored
    // (as blanks or never-written cells, as the tail reads) if they were not.
    void Write(std::int32_t column, const char32_t* chars, std::size_t n, const Style& style);
    // As Write, for ASCII bytes. Inline for the common case, text appended to the end of the
    // line: copied as they are, or spread to four bytes each on a wide line.
    void WriteAscii(std::int32_t column, const std::uint8_t* bytes, std::size_t n,
                    const Style& style) {
        if (column != Size()) {
            WriteAsciiInside(column, bytes, n, style);
            return;
        }
        if (wide_) {
            WidenBytes(data_.Extend(n * sizeof(char32_t)), bytes, n);
            data_.Commit(n * sizeof(char32_t));
        } else {
            std::memcpy(data_.Extend(n), bytes, n);
            data_.Commit(n);
        }
        // On a line with cells the last run covers at least one before `column`, so a new style
        // is a new run.
        if (runs_.empty() || !(runs_.back().style == style)) {
            AddRun(column, style);
        }
    }
    // As Write, for cells of which one is above U+00FF when `beyondLatin`. Inline for text
    // appended to the end of the line, as in WriteAscii.
    void WriteCells(std::int32_t column, const char32_t* cells, std::size_t n, bool beyondLatin,
                    const Style& style) {
        if (column != Size()) {
            Write(column, cells, n, style);
            return;
        }
        if (beyondLatin && !wide_) {
            Widen();
        }
        AppendChars(cells, n);
        if (runs_.empty() || !(runs_.back().style == style)) {
            AddRun(column, style);
        }
    }
    // Columns `from` to `to` (inclusive, at most Size() - 1) become blanks.
    void Blank(std::int32_t from, std::int32_t to);
    // Nothing stored from `from` on, and the rest reads as blanks.
    void BlankFrom(std::int32_t from);
    // Empty, as a line scrolled in: the storage stays unless it is far larger than `keep` cells.
    void Reuse(std::int32_t keep);
    // The cursor left the line: the room grown for more text goes back, as a line of the history
    // rarely changes again.
    void Finish();
    std::vector<Cell> ToCells() const;
    void Assign(const Cell* cells, std::size_t n);
    std::size_t MemoryUse() const;

private:
    char32_t CharAt(std::size_t i) const {
        if (!wide_) {
            return data_[i];
        }
        char32_t c;
        std::memcpy(&c, data_.data() + i * sizeof c, sizeof c);
        return c;
    }
    // Four bytes a character from now on.
    void Widen();
    // Stores characters after the stored ones, into the room past the end with no fill first;
    // the line is wide already if one of them needs it.
    void AppendChars(const char32_t* chars, std::size_t n) {
        if (wide_) {
            std::memcpy(data_.Extend(n * sizeof(char32_t)), chars, n * sizeof(char32_t));
            data_.Commit(n * sizeof(char32_t));
            return;
        }
        std::uint8_t* out = data_.Extend(n);
        for (std::size_t i = 0; i < n; ++i) {
            out[i] = static_cast<std::uint8_t>(chars[i]);
        }
        data_.Commit(n);
    }
    // Stores `n` characters at `column` (at most Size()), widening first when one needs it.
    void PutChars(std::size_t column, const char32_t* chars, std::size_t n);
    void ResizeChars(std::size_t size, char32_t fill);
    void WriteAsciiInside(std::int32_t column, const std::uint8_t* bytes, std::size_t n,
                          const Style& style);
    void StoreUpTo(std::int32_t end);
    // Gives columns from..to-1 the style; the general case, for writes inside the stored cells.
    void Restyle(std::int32_t from, std::int32_t to, const Style& style);
    void PushRun(std::int32_t first, const Style& style);
    // Appends a run, growing the room by several at once: a coloured line has a dozen.
    void AddRun(std::int32_t first, const Style& style) {
        if (runs_.size() == runs_.capacity()) {
            GrowRuns();
        }
        runs_.push_back(Run{first, style});
    }
    void GrowRuns();
    // Marks of the cells from `from` up to `to` (exclusive) go, as their characters were
    // replaced.
    void DropMarks(std::int32_t from, std::int32_t to);
    // A write or an erase of columns from..to-1 leaves no half of a wide character behind: a
    // continuation at `from` or at `to` loses its partner, so that cell becomes a blank too.
    void BlankOrphans(std::int32_t from, std::int32_t to);

    struct Marks {
        std::int32_t column = 0;
        std::uint32_t count = 0;
        std::array<char32_t, kMaxMarks> chars{};
    };

    bool wide_ = false;
    bool wideRoom_ = false;  // data_ has room for a wide row, for Widen to work in
    LineBytes data_;         // the characters, one or (wide_) four bytes each
    std::vector<Run> runs_;  // empty exactly when data_ is; the first starts at 0
    std::unique_ptr<std::vector<Marks>> marks_;  // by column; none on nearly every line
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
    // A change of width laid the wrapped lines out anew: ring lines no longer hold what they held.
    virtual void Rewrapped() = 0;
    // A line feed ended a ring line: it is complete as shown, its wrapped parts before it too.
    virtual void LineEnded(std::int32_t /*ringLine*/) {}

protected:
    ~ScreenListener() = default;
};

// The screen: a ring of lines holding the live screen and the history above it, the cursor with
// the attribute it writes in, and the scroll value of the view. Scrolling is one index step: the
// oldest line of the ring becomes the new last row.
class Screen {
public:
    // Lines of the ring (the live screen and its history): the default, and the range a
    // session may choose from.
    static constexpr std::int32_t kRingLines = 8192;
    static constexpr std::int32_t kMaxRingLines = 100000;
    static constexpr std::int32_t kMaxColumns = 512;
    static constexpr std::int32_t kMinLastColumn = 30;
    static constexpr std::int32_t kMaxLastColumn = kMaxColumns - 1;
    // As the last column of an erase: up to the end of the line, visible or not.
    static constexpr std::int32_t kLineEnd = 0x7FFFFFFF;
    static constexpr std::int32_t kMinLastRow = 1;
    static constexpr std::int32_t kMaxLastRow = kRingLines - 1;

    // Blank, of the given size (clamped as SetSize clamps), the cursor at the top left, with a
    // ring of `ringLines` lines (clamped to kRingLines..kMaxRingLines).
    Screen(ScreenListener& listener, std::int32_t columns, std::int32_t rows,
           std::int32_t ringLines = kRingLines);

    // ---- Size ---------------------------------------------------------------------------------

    // Clamps to 30..511 and 1..8191. The cursor keeps its ring line: a taller screen shows more
    // of the written history at the top and, for the rows it has none for, adds blank rows at
    // the bottom; a shorter one pushes its top rows into the history. A new width lays
    // out every run of lines the terminal wrapped again at that width; lines a line feed ended
    // keep their ends, and nothing is cut.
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
    const Style& CurrentStyle() const { return style_; }
    void SetStyle(const Style& style) { style_ = style; }
    std::uint8_t Attribute() const { return style_.Attribute(); }
    // Keeps the cursor's place and style; restoring them is up to the caller.
    void SaveCursor();
    CellPosition SavedCursor() const { return {savedRow_, savedColumn_}; }
    const Style& SavedStyle() const { return savedStyle_; }

    // ---- Writing ------------------------------------------------------------------------------

    // Writes ASCII characters, a byte each, at the cursor in the current style, wrapping after
    // the last column.
    void WriteAscii(const std::uint8_t* p, std::size_t n) {
        while (n > 0) {
            ContinueWrappedLine();
            // After a narrowing resize the column may already be past the edge: one character is
            // still written there before the wrap, as a single write would do.
            const std::int32_t room = std::max(lastColumn_ - cursorColumn_ + 1, 1);
            const std::size_t k = std::min(n, static_cast<std::size_t>(room));
            ring_[static_cast<std::size_t>(LiveLine(cursorRow_))].WriteAscii(cursorColumn_, p, k,
                                                                             style_);
            cursorColumn_ += static_cast<std::int32_t>(k);
            p += k;
            n -= k;
            WrapIfFull();
        }
    }
    void WriteChar(std::uint8_t byte) { WriteAscii(&byte, 1); }
    // The cells left on the cursor's row; 0 or less after a narrowing resize left the cursor
    // past the edge.
    std::int32_t RoomOnRow() const { return lastColumn_ - cursorColumn_ + 1; }
    // Writes cells already laid out for the cursor's row (at most RoomOnRow() of them): each
    // wide character followed by its kContinuation, no character of no width. `beyondLatin`:
    // one of them is above U+00FF.
    void WriteCells(const char32_t* cells, std::size_t n, bool beyondLatin) {
        ContinueWrappedLine();
        ring_[static_cast<std::size_t>(LiveLine(cursorRow_))].WriteCells(cursorColumn_, cells, n,
                                                                         beyondLatin, style_);
        cursorColumn_ += static_cast<std::int32_t>(n);
        WrapIfFull();
    }
    // Writes characters at the cursor in the current style, each as wide as text::CellWidth
    // says: a wide character takes two cells and moves to the next row first when only the
    // last column is left; a character of no width joins the cell before the cursor (on the row
    // the last write wrapped, its last cell) and is dropped when there is none.
    void WriteChars(const char32_t* chars, std::size_t n);
    // Spaces up to the next stop, where (column + 1) is a multiple of (width + 1): 8, 17, 26 for
    // a width of 8; a tab written at a stop moves on to the next one. A width of 0 or below, or
    // one not below the last column, writes nothing.
    void Tab(std::int32_t width);
    void Backspace();
    // A line feed: column 0 of the next row, scrolling at the last row. The row left counts as
    // ended by the server.
    void Newline();
    // The cells from `first` to `last` in reading order, on the live screen, become blanks;
    // a row's range runs to the end of the ring line, beyond the visible columns (kLineEnd).
    void EraseCells(CellPosition first, CellPosition last);

    // ---- The ring -----------------------------------------------------------------------------

    // Ring line shown as the last row of the live screen.
    std::int32_t BottomIndex() const { return bottom_; }
    // Ring line of live-screen row `row` (0 = top) and of view row `viewRow` (scroll applied).
    std::int32_t LiveLine(std::int32_t row) const { return Wrap(bottom_ + row - lastRow_); }
    std::int32_t ViewLine(std::int32_t viewRow) const {
        return Wrap(bottom_ + viewRow - lastRow_ + scrollValue_);
    }
    // A ring line (index taken modulo the ring size).
    const ScreenLine& Line(std::int32_t ringLine) const {
        if (ringLine < 0 || ringLine >= ringLines_) {
            ringLine = (ringLine % ringLines_ + ringLines_) % ringLines_;
        }
        return ring_[static_cast<std::size_t>(ringLine)];
    }
    std::int32_t RingLines() const { return ringLines_; }
    // A new number of ring lines (clamped as the constructor clamps): the newest lines stay,
    // the cursor with them; a smaller ring lets the oldest go.
    void SetRingLines(std::int32_t ringLines);
    Cell LiveCell(std::int32_t row, std::int32_t column) const {
        return Line(LiveLine(row)).At(column);
    }
    // The visible columns of live-screen row `row` as UTF-8 (both give the same): a
    // never-written cell reads as a blank and trailing blanks are dropped (the form of a screen
    // dump).
    std::string LiveRowText(std::int32_t row) const;
    std::string LiveRowUtf8(std::int32_t row) const;
    // The visible cells of live-screen row `row` as runs of equal style, `FIRST-LAST:FG/BG/FLAGS`
    // separated by spaces: colours as palette index or `#rrggbb`, flags as letters in the order
    // `bfiukrs` or `-` for none.
    std::string LiveRowStyles(std::int32_t row) const;
    // Bytes in use by the ring's lines, for measuring.
    std::size_t MemoryUse() const;
    // Lines by age, the oldest line of the ring first. Comparing raw ring indexes would turn an
    // order around as soon as it spans the place where the ring wraps.
    std::int32_t Age(std::int32_t ringLine) const { return Wrap(ringLine - bottom_ - 1); }
    std::int32_t NextLine(std::int32_t ringLine) const { return Wrap(ringLine + 1); }
    std::int32_t PreviousLine(std::int32_t ringLine) const { return Wrap(ringLine - 1); }

    // ---- Scrolling the view -------------------------------------------------------------------

    // Value 0 is the live screen, -k the view moved k lines back.
    std::int32_t ScrollValue() const { return scrollValue_; }
    std::int32_t ScrollMinimum() const { return lastRow_ - (ringLines_ - 1); }
    std::int32_t ScrollLargeStep() const { return lastRow_; }
    // Clamped into ScrollMinimum()..0.
    void SetScrollValue(std::int32_t value);
    void GotoBottom();

private:
    // A ring position from one at most a ring's length outside the ring (the ring size is not a
    // power of two, so no mask).
    std::int32_t Wrap(std::int32_t i) const {
        return i < 0 ? i + ringLines_ : i >= ringLines_ ? i - ringLines_ : i;
    }

    // Column 0 of the next row, scrolling at the last row.
    void Advance();
    void Rewrap(std::int32_t columns);
    // WriteChars' parts: characters one cell wide, one wide character, one of no width.
    void WriteNarrow(const char32_t* chars, std::size_t n);
    void WriteWide(char32_t c);
    void AttachMark(char32_t mark);
    // Past the last column the cursor goes on to the next row, and the row left counts as
    // wrapped once text follows.
    void WrapIfFull() {
        if (cursorColumn_ > lastColumn_) {
            const std::int32_t full = LiveLine(cursorRow_);
            Advance();
            wrappedLine_ = full;
        }
    }
    // Text goes on after a wrap: the line before continues on this one.
    void ContinueWrappedLine() {
        if (wrappedLine_ >= 0) {
            ring_[static_cast<std::size_t>(wrappedLine_)].wrapped = true;
            wrappedLine_ = -1;
        }
    }

    ScreenListener& listener_;
    std::int32_t ringLines_;
    std::vector<ScreenLine> ring_;
    std::int32_t bottom_ = 0;
    std::int32_t lastColumn_ = 79;
    std::int32_t lastRow_ = 24;
    std::int32_t cursorRow_ = 0;
    std::int32_t cursorColumn_ = 0;
    Style style_;
    std::int32_t savedRow_ = 0;
    std::int32_t savedColumn_ = 0;
    Style savedStyle_;
    // The line the last write wrapped; it counts as continued once text follows on the next
    // line before the cursor goes anywhere else (a line feed right after a full line ends it).
    std::int32_t wrappedLine_ = -1;
    std::int32_t scrollValue_ = 0;
};

}  // namespace kestrune
