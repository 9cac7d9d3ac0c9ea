#include "core/terminal/Screen.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "base/text/Utf.h"
#include "base/text/Width.h"

namespace kestrune {

namespace {

constexpr Cell kBlank{U' ', Style{0, 0, 0}};
constexpr Cell kNeverWritten{};

void AppendColor(std::string& out, std::uint32_t color) {
    char buf[8];
    if (Style::IsTrueColor(color)) {
        std::snprintf(buf, sizeof buf, "#%06x", color & 0xFFFFFFu);
    } else {
        std::snprintf(buf, sizeof buf, "%u", color & 0xFFu);
    }
    out += buf;
}

void AppendRun(std::string& out, std::int32_t first, std::int32_t last, const Style& style) {
    static constexpr std::string_view kFlagLetters = "bfiukrs";  // Style's flag bits in order
    if (!out.empty()) {
        out.push_back(' ');
    }
    out += std::to_string(first) + '-' + std::to_string(last) + ':';
    AppendColor(out, style.fg);
    out.push_back('/');
    AppendColor(out, style.bg);
    out.push_back('/');
    if (style.flags == 0) {
        out.push_back('-');
    }
    for (std::size_t bit = 0; bit < kFlagLetters.size(); ++bit) {
        if ((style.flags >> bit) & 1u) {
            out.push_back(kFlagLetters[bit]);
        }
    }
}

}  // namespace

// ---- A line's bytes ----

void LineBytes::Grow(std::size_t needed) {
    // A line grows a few characters a write: room for several writes at once, and doubling after,
    // spares most of the copies. Finish gives the rest back.
    constexpr std::size_t kFirstRoom = 32;
    const std::size_t room = std::max({needed, 2 * std::size_t{capacity_}, kFirstRoom});
    auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(room);
    if (size_ > 0) {
        std::memcpy(grown.get(), data_.get(), size_);
    }
    data_ = std::move(grown);
    capacity_ = static_cast<std::uint32_t>(room);
}

void LineBytes::Resize(std::size_t n, std::uint8_t fill) {
    if (n > size_) {
        std::memset(Extend(n - size_), fill, n - size_);
    }
    size_ = static_cast<std::uint32_t>(n);
}

void LineBytes::Fit(std::size_t headroom) {
    const std::size_t room = size_ + headroom;
    if (room == capacity_) {
        return;
    }
    if (room == 0) {
        Release();
        return;
    }
    auto fitted = std::make_unique_for_overwrite<std::uint8_t[]>(room);
    if (size_ > 0) {
        std::memcpy(fitted.get(), data_.get(), size_);
    }
    data_ = std::move(fitted);
    capacity_ = static_cast<std::uint32_t>(room);
}

// ---- A line ---------------------------------------------------------------------------------

Cell ScreenLine::At(std::int32_t column) const {
    if (column < 0 || column >= Size()) {
        return blankTail ? kBlank : kNeverWritten;
    }
    // The last run whose first column is not after `column`.
    auto run = std::upper_bound(runs_.begin(), runs_.end(), column,
                                [](std::int32_t c, const Run& r) { return c < r.first; });
    return Cell{CharAt(static_cast<std::size_t>(column)), std::prev(run)->style};
}

void ScreenLine::Widen() {
    const std::size_t n = data_.size();
    if (wideRoom_ && data_.capacity() >= n * sizeof(char32_t)) {
        // The room a wide line left when it was reused holds the characters four bytes each:
        // spread them out in place, from the last on, so that no byte is overwritten before it
        // is read.
        std::uint8_t* bytes = data_.data();
        for (std::size_t i = n; i-- > 0;) {
            const char32_t c = bytes[i];
            std::memcpy(bytes + i * sizeof c, &c, sizeof c);
        }
        data_.Commit(n * (sizeof(char32_t) - 1));
        wide_ = true;
        wideRoom_ = false;
        return;
    }
    LineBytes wide;
    // The narrow room (a row, for a line scrolled in) becomes as many wide characters, so that
    // the rest of the row goes in without growing again.
    const std::size_t room = std::max(data_.size(), data_.capacity());
    wide.Extend(room * sizeof(char32_t));
    std::uint8_t* out = wide.data();
    for (std::size_t i = 0; i < data_.size(); ++i) {
        const char32_t c = data_[i];
        std::memcpy(out + i * sizeof c, &c, sizeof c);
    }
    wide.Commit(data_.size() * sizeof(char32_t));
    data_ = std::move(wide);
    wide_ = true;
}

void ScreenLine::ResizeChars(std::size_t size, char32_t fill) {
    // The fill is a blank or 0, always narrow.
    const std::size_t old = static_cast<std::size_t>(Size());
    if (!wide_) {
        data_.Resize(size, static_cast<std::uint8_t>(fill));
        return;
    }
    data_.Resize(size * sizeof fill, 0);
    for (std::size_t i = old; i < size; ++i) {
        std::memcpy(data_.data() + i * sizeof fill, &fill, sizeof fill);
    }
}

void ScreenLine::PutChars(std::size_t column, const char32_t* chars, std::size_t n) {
    if (!wide_ && std::any_of(chars, chars + n, [](char32_t c) { return c > 0xFF; })) {
        Widen();
    }
    if (column == static_cast<std::size_t>(Size())) {
        AppendChars(chars, n);  // as nearly every write is
        return;
    }
    if (column + n > static_cast<std::size_t>(Size())) {
        ResizeChars(column + n, 0);
    }
    if (wide_) {
        std::memcpy(data_.data() + column * sizeof(char32_t), chars, n * sizeof(char32_t));
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        data_[column + i] = static_cast<std::uint8_t>(chars[i]);
    }
}

void ScreenLine::PushRun(std::int32_t first, const Style& style) {
    if (!runs_.empty() && runs_.back().style == style) {
        return;  // the last run grows over the new cells
    }
    if (!runs_.empty() && runs_.back().first == first) {
        runs_.back().style = style;
        if (runs_.size() > 1 && runs_[runs_.size() - 2].style == style) {
            runs_.pop_back();
        }
        return;
    }
    AddRun(first, style);
}

void ScreenLine::StoreUpTo(std::int32_t end) {
    const std::int32_t size = Size();
    if (end <= size) {
        return;
    }
    ResizeChars(static_cast<std::size_t>(end), blankTail ? kBlank.ch : kNeverWritten.ch);
    PushRun(size, kBlank.style);  // blanks and never-written cells alike have no style
}

void ScreenLine::Write(std::int32_t column, const char32_t* chars, std::size_t n,
                       const Style& style) {
    const std::int32_t size = Size();
    const auto end = column + static_cast<std::int32_t>(n);
    if (column >= size) {
        // Appending, as almost every write does: a run begins here unless the style goes on.
        StoreUpTo(column);
        PutChars(static_cast<std::size_t>(column), chars, n);
        PushRun(column, style);
        return;
    }
    StoreUpTo(end);
    DropMarks(column, end);
    BlankOrphans(column, end);
    PutChars(static_cast<std::size_t>(column), chars, n);
    if (runs_.back().first <= column && runs_.back().style == style) {
        return;
    }
    Restyle(column, end, style);
}

void ScreenLine::BlankOrphans(std::int32_t from, std::int32_t to) {
    const std::int32_t size = Size();
    if (from > 0 && from < size && CharAt(static_cast<std::size_t>(from)) == Cell::kContinuation) {
        PutChars(static_cast<std::size_t>(from - 1), &kBlank.ch, 1);
        DropMarks(from - 1, from);
    }
    if (to > 0 && to < size && CharAt(static_cast<std::size_t>(to)) == Cell::kContinuation) {
        PutChars(static_cast<std::size_t>(to), &kBlank.ch, 1);
    }
}

std::u32string_view ScreenLine::MarksAt(std::int32_t column) const {
    if (!marks_) {
        return {};
    }
    const auto it = std::lower_bound(marks_->begin(), marks_->end(), column,
                                     [](const Marks& m, std::int32_t c) { return m.column < c; });
    if (it == marks_->end() || it->column != column) {
        return {};
    }
    return {it->chars.data(), it->count};
}

void ScreenLine::AddMark(std::int32_t column, char32_t mark) {
    if (column < 0 || column >= Size()) {
        return;
    }
    if (!marks_) {
        marks_ = std::make_unique<std::vector<Marks>>();
        // A line with one mark usually has a few more, on later cells.
        marks_->reserve(4);
    }
    if (marks_->empty() || marks_->back().column < column) {
        // Marks come in the order of the text: a new cell's goes last.
        marks_->push_back(Marks{column, 1, {mark}});
        return;
    }
    auto it = std::lower_bound(marks_->begin(), marks_->end(), column,
                               [](const Marks& m, std::int32_t c) { return m.column < c; });
    if (it == marks_->end() || it->column != column) {
        it = marks_->insert(it, Marks{column, 0, {}});
    }
    if (it->count < kMaxMarks) {
        it->chars[it->count++] = mark;
    }
}

void ScreenLine::DropMarks(std::int32_t from, std::int32_t to) {
    if (!marks_) {
        return;
    }
    std::erase_if(*marks_, [&](const Marks& m) { return m.column >= from && m.column < to; });
}

std::size_t ScreenLine::MemoryUse() const {
    return data_.capacity() + runs_.capacity() * sizeof(Run) +
           (marks_ ? sizeof(*marks_) + marks_->capacity() * sizeof(Marks) : 0);
}

void ScreenLine::WriteAsciiInside(std::int32_t column, const std::uint8_t* bytes, std::size_t n,
                                  const Style& style) {
    char32_t chars[Screen::kMaxColumns];
    n = std::min(n, std::size(chars));
    std::copy(bytes, bytes + n, chars);
    Write(column, chars, n, style);
}

void ScreenLine::Restyle(std::int32_t from, std::int32_t to, const Style& style) {
    // Rare (a write or erase inside the stored cells): rebuild the runs of the whole line.
    std::vector<Style> styles(static_cast<std::size_t>(Size()));
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        const auto first = static_cast<std::size_t>(runs_[i].first);
        const std::size_t last =
            i + 1 < runs_.size() ? static_cast<std::size_t>(runs_[i + 1].first) : styles.size();
        std::fill(styles.begin() + static_cast<std::ptrdiff_t>(first),
                  styles.begin() + static_cast<std::ptrdiff_t>(last), runs_[i].style);
    }
    std::fill(styles.begin() + from, styles.begin() + to, style);
    runs_.clear();
    for (std::size_t c = 0; c < styles.size(); ++c) {
        PushRun(static_cast<std::int32_t>(c), styles[c]);
    }
}

void ScreenLine::Blank(std::int32_t from, std::int32_t to) {
    StoreUpTo(to + 1);
    DropMarks(from, to + 1);
    BlankOrphans(from, to + 1);
    const std::vector<char32_t> blanks(static_cast<std::size_t>(to - from + 1), kBlank.ch);
    PutChars(static_cast<std::size_t>(from), blanks.data(), blanks.size());
    Restyle(from, to + 1, kBlank.style);
}

void ScreenLine::BlankFrom(std::int32_t from) {
    DropMarks(from, Screen::kLineEnd);
    if (from > 0 && from < Size() &&
        CharAt(static_cast<std::size_t>(from)) == Cell::kContinuation) {
        // The erase takes the whole wide character whose right half it starts on.
        --from;
        DropMarks(from, from + 1);
    }
    if (from < Size()) {
        ResizeChars(static_cast<std::size_t>(from), 0);
        while (!runs_.empty() && runs_.back().first >= from) {
            runs_.pop_back();
        }
    } else if (!blankTail) {
        StoreUpTo(from);  // the never-written cells before `from` stay what they are
    }
    blankTail = true;
}

void ScreenLine::Reuse(std::int32_t keep) {
    const auto width = static_cast<std::size_t>(keep);
    // The new line gets room for a row in the form the old one had: a slot that held a line
    // beyond Latin is likely to take another in such a text, and with a wide row's room Widen
    // works in it instead of allocating. Room far beyond a row (a long line before a resize)
    // goes back.
    constexpr std::size_t kSlack = 16 * sizeof(char32_t);
    const std::size_t wanted = wide_ ? width * sizeof(char32_t) : width;
    if (data_.capacity() < wanted || data_.capacity() > width * sizeof(char32_t) + kSlack) {
        data_.Release();
    }
    // The runs' room stays (Finish fitted it to the line's runs), as the next line of a
    // coloured text needs about as many; only a flood of them gives it back.
    constexpr std::size_t kKeptRuns = 64;
    if (runs_.capacity() > kKeptRuns) {
        runs_.clear();
        runs_.shrink_to_fit();
    }
    wide_ = false;
    data_.Clear();
    runs_.clear();
    if (marks_) {
        marks_->clear();  // the room stays: text with marks has them on line after line
    }
    // Room for a full row at once, so that a line of text grows in one step, not in several.
    if (data_.capacity() < wanted) {
        data_.Extend(wanted);
    }
    wideRoom_ = data_.capacity() >= width * sizeof(char32_t);
    wrapped = false;
    blankTail = true;
}

void ScreenLine::Finish() {
    // A line a little shorter than its room keeps it, as the slot is reused for a row of text;
    // a short one gives it back.
    constexpr std::size_t kCharSlack = 16;
    // Runs are kept with some room: the slot's next line, coloured as this one, then needs no
    // new room of its own.
    constexpr std::size_t kRunSlack = 8;
    if (data_.capacity() > data_.size() + (wide_ ? kCharSlack * sizeof(char32_t) : kCharSlack)) {
        data_.Fit(0);
    }
    if (runs_.capacity() > runs_.size() + kRunSlack) {
        std::vector<Run> fitted;
        fitted.reserve(runs_.size());
        fitted.assign(runs_.begin(), runs_.end());
        runs_ = std::move(fitted);
    }
}

void ScreenLine::GrowRuns() {
    runs_.reserve(std::max<std::size_t>(16, 2 * runs_.capacity()));
}

std::vector<Cell> ScreenLine::ToCells() const {
    std::vector<Cell> cells;
    cells.reserve(static_cast<std::size_t>(Size()));
    for (std::int32_t c = 0; c < Size(); ++c) {
        cells.push_back(At(c));
    }
    return cells;
}

void ScreenLine::Assign(const Cell* cells, std::size_t n) {
    data_.Clear();
    wide_ = false;
    wideRoom_ = false;
    runs_.clear();
    marks_.reset();
    std::vector<char32_t> chars(n);
    for (std::size_t i = 0; i < n; ++i) {
        chars[i] = cells[i].ch;
        PushRun(static_cast<std::int32_t>(i), cells[i].style);
    }
    PutChars(0, chars.data(), n);
    Finish();
}

// ---- The screen ------------------------------------------------------------------------------

Screen::Screen(ScreenListener& listener, std::int32_t columns, std::int32_t rows,
               std::int32_t ringLines)
    : listener_(listener),
      ringLines_(std::clamp(ringLines, kRingLines, kMaxRingLines)),
      ring_(static_cast<std::size_t>(ringLines_)),
      lastColumn_(std::clamp(columns - 1, kMinLastColumn, kMaxLastColumn)),
      lastRow_(std::clamp(rows - 1, kMinLastRow, kMaxLastRow)) {}

void Screen::SetSize(std::int32_t lastColumn, std::int32_t lastRow) {
    lastColumn = std::clamp(lastColumn, kMinLastColumn, kMaxLastColumn);
    lastRow = std::clamp(lastRow, kMinLastRow, kMaxLastRow);
    wrappedLine_ = -1;
    if (lastColumn != lastColumn_) {
        Rewrap(lastColumn + 1);
    }
    std::int32_t pulled = lastRow - lastRow_;
    if (pulled > 0) {
        // A taller screen brings written history down into view, no more: the lines at the
        // ring's oldest end that were never written stay there, and the rows it has no history
        // for are new blank rows at the bottom, so text on a screen that has not scrolled yet
        // stays at the top. Those rows take the oldest lines, which were never written (there
        // are more of them than rows to add), as scrolling would.
        const std::int32_t history = ringLines_ - 1 - lastRow_;
        std::int32_t unwritten = 0;
        while (unwritten < history) {
            const ScreenLine& line = ring_[static_cast<std::size_t>(Wrap(bottom_ + 1 + unwritten))];
            if (line.Size() > 0 || line.blankTail) {
                break;
            }
            ++unwritten;
        }
        pulled = std::min(pulled, history - unwritten);
        for (std::int32_t added = pulled; added < lastRow - lastRow_; ++added) {
            bottom_ = Wrap(bottom_ + 1);
            listener_.LineReused(bottom_);
            ring_[static_cast<std::size_t>(bottom_)].Reuse(lastColumn + 1);
        }
    }
    cursorRow_ = std::clamp(cursorRow_ + pulled, 0, lastRow);
    lastColumn_ = lastColumn;
    lastRow_ = lastRow;
    scrollValue_ = std::clamp(scrollValue_, ScrollMinimum(), 0);
}

void Screen::Rewrap(std::int32_t columns) {
    const auto oldWidth = static_cast<std::size_t>(Columns());
    const auto width = static_cast<std::size_t>(columns);
    const std::int32_t cursorLine = LiveLine(cursorRow_);
    const std::int32_t topLine = LiveLine(0);
    std::vector<ScreenLine> laid;
    std::size_t topIndex = 0;
    laid.reserve(ring_.size() + ring_.size() / 4);
    std::size_t cursorIndex = 0;
    std::size_t cursorColumn = 0;
    std::vector<Cell> joined;
    std::vector<std::pair<std::size_t, std::u32string>> joinedMarks;
    std::vector<std::size_t> starts;
    for (std::int32_t age = 0; age < ringLines_;) {
        ScreenLine& first = ring_[static_cast<std::size_t>(Wrap(bottom_ + 1 + age))];
        const bool isCursorLine = Wrap(bottom_ + 1 + age) == cursorLine;
        if (!first.wrapped && !isCursorLine && first.Size() <= columns) {
            // A line of its own that fits (most of the history): it moves over as it is.
            if (Wrap(bottom_ + 1 + age) == topLine) {
                topIndex = laid.size();
            }
            laid.push_back(std::move(first));
            ++age;
            continue;
        }
        // One run of lines the terminal wrapped, up to the line a line feed ended (or the last).
        joined.clear();
        joinedMarks.clear();
        bool tail = false;
        std::optional<std::size_t> cursorOffset;
        std::optional<std::size_t> topOffset;
        bool more = true;
        while (more) {
            const std::int32_t ringLine = Wrap(bottom_ + 1 + age);
            const ScreenLine& line = ring_[static_cast<std::size_t>(ringLine)];
            const std::vector<Cell> cells = line.ToCells();
            ++age;
            more = line.wrapped && age < ringLines_;
            if (ringLine == cursorLine) {
                cursorOffset = joined.size() + static_cast<std::size_t>(cursorColumn_);
            }
            if (ringLine == topLine) {
                topOffset = joined.size();
            }
            if (line.HasMarks()) {
                for (std::int32_t c = 0; c < line.Size(); ++c) {
                    if (const std::u32string_view marks = line.MarksAt(c); !marks.empty()) {
                        joinedMarks.emplace_back(joined.size() + static_cast<std::size_t>(c),
                                                 marks);
                    }
                }
            }
            if (more) {
                const std::size_t keep = std::min(cells.size(), oldWidth);
                joined.insert(joined.end(), cells.begin(),
                              cells.begin() + static_cast<std::ptrdiff_t>(keep));
                // The last column a wide character left unwritten, when it went on to the next
                // row, is no text of the line.
                const ScreenLine& next = ring_[static_cast<std::size_t>(Wrap(ringLine + 1))];
                const bool wideWrap = keep + 1 == oldWidth && next.At(1).IsContinuation();
                if (!wideWrap) {
                    joined.resize(joined.size() + oldWidth - keep,
                                  line.blankTail ? kBlank : Cell{});
                }
            } else {
                joined.insert(joined.end(), cells.begin(), cells.end());
                tail = line.blankTail;
            }
        }
        // Each piece takes up to a row, ending early rather than between the halves of a wide
        // character.
        starts.clear();
        for (std::size_t from = 0;;) {
            starts.push_back(from);
            std::size_t to = std::min(from + width, joined.size());
            if (to < joined.size() && to > from + 1 && joined[to].IsContinuation()) {
                --to;
            }
            if (to >= joined.size()) {
                break;
            }
            from = to;
        }
        const auto pieceOf = [&](std::size_t offset) {
            const auto it = std::upper_bound(starts.begin(), starts.end(), offset);
            const std::size_t k = static_cast<std::size_t>(it - starts.begin()) - 1;
            // Past the last piece's row the offset counts on over rows that are not there yet.
            const std::size_t beyond = (offset - starts[k]) / width;
            return std::pair{k + beyond, (offset - starts[k]) % width};
        };
        std::size_t pieces = starts.size();
        if (cursorOffset) {
            const auto [piece, column] = pieceOf(*cursorOffset);
            pieces = std::max(pieces, piece + 1);
            cursorIndex = laid.size() + piece;
            cursorColumn = column;
        }
        if (topOffset) {
            topIndex = laid.size() + pieceOf(*topOffset).first;
        }
        std::size_t nextMark = 0;
        for (std::size_t i = 0; i < pieces; ++i) {
            ScreenLine piece;
            const std::size_t from = i < starts.size() ? starts[i] : joined.size();
            const std::size_t to = i + 1 < starts.size() ? starts[i + 1] : joined.size();
            piece.Assign(joined.data() + from, to - from);
            for (; nextMark < joinedMarks.size() && joinedMarks[nextMark].first < to; ++nextMark) {
                for (const char32_t mark : joinedMarks[nextMark].second) {
                    piece.AddMark(static_cast<std::int32_t>(joinedMarks[nextMark].first - from),
                                  mark);
                }
            }
            piece.wrapped = i + 1 < pieces;
            piece.blankTail = tail;
            laid.push_back(std::move(piece));
        }
    }
    // The top row keeps its text where it can: the live screen runs from it down, over the
    // cursor and whatever was written below; empty lines after the cursor give way first.
    while (laid.size() - 1 > cursorIndex && laid.back().Size() == 0) {
        laid.pop_back();
    }
    const std::size_t bottom =
        std::max(topIndex + static_cast<std::size_t>(lastRow_), laid.size() - 1);
    while (laid.size() <= bottom) {
        laid.emplace_back().blankTail = true;
    }
    // The newest lines fill the ring from its end; a wider screen leaves unwritten lines at the
    // top of the history, a narrower one lets the oldest go, as scrolling would have.
    const std::size_t ringSize = ring_.size();
    const std::size_t dropped = laid.size() > ringSize ? laid.size() - ringSize : 0;
    const std::size_t firstSlot = ringSize - (laid.size() - dropped);
    for (std::size_t i = 0; i < ringSize; ++i) {
        ring_[i] = i < firstSlot ? ScreenLine{} : std::move(laid[dropped + i - firstSlot]);
    }
    bottom_ = ringLines_ - 1;
    const std::size_t fromBottom = bottom - cursorIndex;
    cursorRow_ = static_cast<std::int32_t>(
        std::max<std::int64_t>(0, lastRow_ - static_cast<std::int64_t>(fromBottom)));
    cursorColumn_ = static_cast<std::int32_t>(cursorColumn);
    listener_.Rewrapped();
}

void Screen::SetRingLines(std::int32_t ringLines) {
    ringLines = std::clamp(ringLines, kRingLines, kMaxRingLines);
    if (ringLines == ringLines_) {
        return;
    }
    // Line by age, oldest first; the newest, the last row, goes to the last slot.
    const std::int32_t shift = ringLines - ringLines_;
    std::vector<ScreenLine> ring(static_cast<std::size_t>(ringLines));
    for (std::int32_t age = std::max(0, -shift); age < ringLines_; ++age) {
        ring[static_cast<std::size_t>(age + shift)] =
            std::move(ring_[static_cast<std::size_t>(Wrap(bottom_ + 1 + age))]);
    }
    if (wrappedLine_ >= 0) {
        const std::int32_t slot = Age(wrappedLine_) + shift;
        wrappedLine_ = slot >= 0 ? slot : -1;
    }
    ring_ = std::move(ring);
    ringLines_ = ringLines;
    bottom_ = ringLines_ - 1;
    scrollValue_ = std::clamp(scrollValue_, ScrollMinimum(), 0);
    listener_.Rewrapped();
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
    wrappedLine_ = -1;
    cursorRow_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(row, 0, lastRow_));
    // A cursor sequence (up, down, restore) always lands on a visible cell, or the next character
    // would be written where nobody sees it.
    cursorColumn_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(column, 0, lastColumn_));
}

void Screen::SaveCursor() {
    savedRow_ = cursorRow_;
    savedColumn_ = cursorColumn_;
    savedStyle_ = style_;
}

// ---- Writing ---------------------------------------------------------------------------------

void Screen::WriteChars(const char32_t* chars, std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
        // The characters of one and two cells that fit on the row go in as one write, a wide one
        // as its character and the continuation: the same cells as a write each would give.
        char32_t cells[kMaxColumns + 1];
        std::size_t k = 0;
        std::int32_t column = cursorColumn_;
        int width = 1;
        for (; i < n; ++i) {
            width = text::CellWidth(chars[i]);
            if (width == 1 && column <= lastColumn_) {
                cells[k++] = chars[i];
                column += 1;
            } else if (width == 2 && column < lastColumn_) {
                cells[k++] = chars[i];
                cells[k++] = Cell::kContinuation;
                column += 2;
            } else {
                break;
            }
        }
        if (k > 0) {
            ContinueWrappedLine();
            ring_[static_cast<std::size_t>(LiveLine(cursorRow_))].Write(cursorColumn_, cells, k,
                                                                        style_);
            cursorColumn_ = column;
            WrapIfFull();
        }
        if (i < n) {
            // At the row's end (or past it, after a narrowing resize), or of no width.
            if (width == 0) {
                AttachMark(chars[i]);
            } else if (width == 2) {
                WriteWide(chars[i]);
            } else {
                WriteNarrow(chars + i, 1);
            }
            ++i;
        }
    }
}

void Screen::WriteNarrow(const char32_t* chars, std::size_t n) {
    while (n > 0) {
        ContinueWrappedLine();
        // As in WriteAscii: past the edge after a narrowing resize, one character still goes there.
        const std::int32_t room = std::max(lastColumn_ - cursorColumn_ + 1, 1);
        const std::size_t k = std::min(n, static_cast<std::size_t>(room));
        ring_[static_cast<std::size_t>(LiveLine(cursorRow_))].Write(cursorColumn_, chars, k,
                                                                    style_);
        cursorColumn_ += static_cast<std::int32_t>(k);
        chars += k;
        n -= k;
        WrapIfFull();
    }
}

void Screen::WriteWide(char32_t c) {
    ContinueWrappedLine();
    if (cursorColumn_ >= lastColumn_) {
        // No room for both halves: the character starts the next row and the cell left over
        // stays unwritten (a re-wrap knows it from a written blank by that).
        const std::int32_t full = LiveLine(cursorRow_);
        Advance();
        ring_[static_cast<std::size_t>(full)].wrapped = true;
    }
    const char32_t pair[2] = {c, Cell::kContinuation};
    ring_[static_cast<std::size_t>(LiveLine(cursorRow_))].Write(cursorColumn_, pair, 2, style_);
    cursorColumn_ += 2;
    WrapIfFull();
}

void Screen::AttachMark(char32_t mark) {
    std::int32_t ringLine = LiveLine(cursorRow_);
    std::int32_t column = cursorColumn_ - 1;
    if (cursorColumn_ == 0 && wrappedLine_ >= 0) {
        // The cell before is the last one of the row the previous write filled.
        ringLine = wrappedLine_;
        column = ring_[static_cast<std::size_t>(ringLine)].Size() - 1;
    }
    ScreenLine& line = ring_[static_cast<std::size_t>(ringLine)];
    if (column < 0 || column >= line.Size()) {
        return;  // no character before it to join
    }
    if (column > 0 && line.CharAt(column) == Cell::kContinuation) {
        --column;
    }
    line.AddMark(column, mark);
}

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
    wrappedLine_ = -1;
    if (cursorColumn_ > 0) {
        --cursorColumn_;
    }
    // Back over a wide character as over one: to its left half, and both halves become blanks.
    if (cursorColumn_ > 0 && LiveCell(cursorRow_, cursorColumn_).IsContinuation()) {
        --cursorColumn_;
    }
    const char32_t blank = U' ';
    ring_[static_cast<std::size_t>(LiveLine(cursorRow_))].Write(cursorColumn_, &blank, 1, style_);
}

void Screen::Newline() {
    wrappedLine_ = -1;
    ring_[static_cast<std::size_t>(LiveLine(cursorRow_))].wrapped = false;
    listener_.LineEnded(LiveLine(cursorRow_));
    Advance();
}

void Screen::Advance() {
    ring_[static_cast<std::size_t>(LiveLine(cursorRow_))].Finish();
    cursorColumn_ = 0;
    if (cursorRow_ < lastRow_) {
        ++cursorRow_;
        return;
    }
    bottom_ = Wrap(bottom_ + 1);
    if (scrollValue_ < 0 && scrollValue_ > ScrollMinimum()) {
        --scrollValue_;  // the lines on view stay put while new ones arrive below
        listener_.Notify(TerminalObserver::kScroll);
    }
    listener_.LineReused(bottom_);
    ring_[static_cast<std::size_t>(bottom_)].Reuse(Columns());
}

void Screen::EraseCells(CellPosition first, CellPosition last) {
    for (std::int32_t r = first.row; r <= last.row; ++r) {
        const std::int32_t from = r == first.row ? first.column : 0;
        const std::int32_t to = r == last.row ? last.column : kLineEnd;
        if (from > to) {
            continue;
        }
        ScreenLine& line = ring_[static_cast<std::size_t>(LiveLine(r))];
        if (to == kLineEnd) {
            line.BlankFrom(from);
        } else {
            line.Blank(from, to);
        }
    }
}

// ---- The ring --------------------------------------------------------------------------------

std::string Screen::LiveRowText(std::int32_t row) const {
    return LiveRowUtf8(row);
}

std::string Screen::LiveRowUtf8(std::int32_t row) const {
    std::string text;
    const ScreenLine& line = Line(LiveLine(row));
    for (std::int32_t c = 0; c < Columns(); ++c) {
        const char32_t ch = line.At(c).ch;
        if (ch == Cell::kContinuation) {
            continue;  // a wide character is shown once, for both of its cells
        }
        text::AppendUtf8(text, ch == 0 ? U' ' : ch);
        for (const char32_t mark : line.MarksAt(c)) {
            text::AppendUtf8(text, mark);
        }
    }
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string Screen::LiveRowStyles(std::int32_t row) const {
    std::string runs;
    std::int32_t first = 0;
    for (std::int32_t c = 1; c <= Columns(); ++c) {
        if (c == Columns() || !(LiveCell(row, c).style == LiveCell(row, first).style)) {
            AppendRun(runs, first, c - 1, LiveCell(row, first).style);
            first = c;
        }
    }
    return runs;
}

std::size_t Screen::MemoryUse() const {
    std::size_t bytes = ring_.capacity() * sizeof(ScreenLine);
    for (const ScreenLine& line : ring_) {
        bytes += line.MemoryUse();
    }
    return bytes;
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
