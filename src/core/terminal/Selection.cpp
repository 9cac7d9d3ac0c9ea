#include "core/terminal/Selection.h"

#include <algorithm>
#include <string_view>

#include "base/text/Utf.h"
#include "core/ports/Clipboard.h"
#include "core/terminal/FontMetrics.h"

namespace kestrune {

namespace {

constexpr std::int32_t kLastCell = Screen::kMaxColumns - 1;

bool IsWordChar(char32_t c) {
    return c != U' ' && c != 0;
}

// A stored cell's text: its character once for both halves of a wide one (nothing for the right
// half) and the marks joined to it.
void AppendCellText(std::string& text, const ScreenLine& line, std::int32_t column) {
    const char32_t ch = line.At(column).ch;
    if (ch == 0 || ch == Cell::kContinuation) {
        return;
    }
    text::AppendUtf8(text, ch);
    for (const char32_t mark : line.MarksAt(column)) {
        text::AppendUtf8(text, mark);
    }
}

}  // namespace

Selection::Selection(Screen& screen, const FontMetrics& font, ChangeSink& changes)
    : screen_(screen), font_(font), changes_(changes) {}

bool Selection::Before(const RingPoint& a, const RingPoint& b) const {
    const std::int32_t ageA = screen_.Age(a.line);
    const std::int32_t ageB = screen_.Age(b.line);
    return ageA < ageB || (ageA == ageB && a.column < b.column);
}

Selection::RingPoint Selection::CellAt(std::int32_t x, std::int32_t y) const {
    const CellSize cell = font_.CharSize();
    x = std::clamp(x, 0, screen_.LastColumn() * cell.width);
    y = std::clamp(y, 0, screen_.LastRow() * cell.height);
    return RingPoint{x / cell.width, screen_.ViewLine(y / cell.height)};
}

Selection::RingPoint Selection::PointerToCell(std::int32_t x, std::int32_t y) {
    lastMouse_ = CellAt(x, y);
    return lastMouse_;
}

void Selection::MouseDown(std::int32_t x, std::int32_t y) {
    anchor_ = PointerToCell(x, y);
}

void Selection::MouseMove(std::int32_t x, std::int32_t y) {
    const std::int32_t scroll = screen_.ScrollValue();
    if (y < 0 && scroll > screen_.ScrollMinimum()) {
        screen_.SetScrollValue(scroll - 1);
    } else if (y > (screen_.LastRow() + 1) * font_.CharSize().height && scroll < 0) {
        screen_.SetScrollValue(scroll + 1);
    }
    SetEnd(PointerToCell(x, y));
}

void Selection::MouseUp(std::int32_t x, std::int32_t y) {
    SetEnd(PointerToCell(x, y));
    OfferPrimary();
}

void Selection::OfferPrimary() {
    // As X11 programs do: what was just selected is the primary selection, for a middle click.
    if (clipboard_ != nullptr && HasSelection()) {
        clipboard_->SetPrimaryText(Text());
    }
}

void Selection::SetEnd(RingPoint end) {
    if (!(end == end_)) {
        end_ = end;
        changes_.Notify(TerminalObserver::kSelection);
    }
}

void Selection::Clear() {
    if (HasSelection()) {
        end_ = anchor_;
        changes_.Notify(TerminalObserver::kSelection);
    }
}

void Selection::LineReused(std::int32_t reused) {
    const bool anchorGone = anchor_.line == reused;
    const bool endGone = end_.line == reused;
    const std::int32_t next = screen_.NextLine(reused);
    if (anchorGone && endGone) {
        end_.column = anchor_.column;
    } else if (anchorGone) {
        anchor_.line = next;
    } else if (endGone) {
        end_.line = next;
    } else {
        return;
    }
    changes_.Notify(TerminalObserver::kSelection);
}

std::optional<ViewSelection> Selection::InView() const {
    if (!HasSelection()) {
        return std::nullopt;
    }
    const bool anchorFirst = Before(anchor_, end_);
    const RingPoint& a = anchorFirst ? anchor_ : end_;
    const RingPoint& b = anchorFirst ? end_ : anchor_;
    const std::int32_t lastRow = screen_.LastRow();
    const std::int32_t lastColumn = screen_.LastColumn();
    const std::int32_t top = screen_.Age(screen_.ViewLine(0));
    ViewSelection s{{screen_.Age(a.line) - top, a.column},
                    {screen_.Age(b.line) - top, std::min(b.column, lastColumn)}};
    if (s.first.row > lastRow || s.second.row < 0) {
        return std::nullopt;
    }
    if (s.first.row < 0) {
        s.first = {0, 0};
    }
    if (s.second.row > lastRow + 1) {
        s.second = {lastRow + 1, lastColumn};
    }
    return s;
}

std::string Selection::Text() const {
    std::string text;
    if (!HasSelection()) {
        return text;
    }
    const bool anchorFirst = Before(anchor_, end_);
    const RingPoint& a = anchorFirst ? anchor_ : end_;
    const RingPoint& b = anchorFirst ? end_ : anchor_;
    const std::int32_t count = screen_.Age(b.line) - screen_.Age(a.line);
    for (std::int32_t k = 0; k <= count; ++k) {
        const ScreenLine& line = screen_.Line(a.line + k);
        const std::int32_t from = k == 0 ? a.column : 0;
        // Past the stored cells there are only blanks and never-written cells: nothing to keep.
        const std::int32_t to = std::min(k == count ? b.column : kLastCell, line.Size() - 1);
        const std::size_t lineStart = text.size();
        for (std::int32_t c = from; c <= to; ++c) {
            AppendCellText(text, line, c);
        }
        const std::size_t kept = text.find_last_not_of(' ');
        text.resize(kept == std::string::npos || kept < lineStart ? lineStart : kept + 1);
        if (k != count) {
            text += "\r\n";
        }
    }
    return text;
}

void Selection::Copy() {
    if (clipboard_ == nullptr) {
        return;
    }
    clipboard_->Clear();
    if (HasSelection()) {
        clipboard_->SetText(Text());
    }
}

bool Selection::LineHasText(std::int32_t ringLine) const {
    const ScreenLine& line = screen_.Line(ringLine);
    for (std::int32_t c = 0; c < line.Size(); ++c) {
        if (IsWordChar(line.At(c).ch)) {
            return true;
        }
    }
    return false;
}

void Selection::SelectAll() {
    const std::int32_t newest = screen_.LiveLine(screen_.LastRow());
    RingPoint first{0, screen_.NextLine(newest)};
    while (!LineHasText(first.line) && first.line != newest) {
        first.line = screen_.NextLine(first.line);
    }
    if (!LineHasText(first.line)) {
        anchor_ = end_ = first;
        changes_.Notify(TerminalObserver::kSelection);
        return;
    }
    RingPoint last{kLastCell, newest};
    while (!LineHasText(last.line)) {
        last.line = screen_.PreviousLine(last.line);
    }
    anchor_ = first;
    end_ = last;
    changes_.Notify(TerminalObserver::kSelection);
    OfferPrimary();
}

std::string Selection::WordAtMouse() const {
    return WordAt(lastMouse_);
}

std::string Selection::WordAt(RingPoint point) const {
    const ScreenLine& line = screen_.Line(point.line);
    auto at = [&line](std::int32_t c) { return line.At(c).ch; };
    std::int32_t left = point.column;
    while (IsWordChar(at(left)) && left > 0) {
        --left;
    }
    const std::int32_t start = IsWordChar(at(left)) ? 0 : left + 1;
    std::int32_t right = point.column;
    while (IsWordChar(at(right)) && right < kLastCell) {
        ++right;
    }
    const std::int32_t stop = IsWordChar(at(right)) ? kLastCell : right - 1;
    std::string word;
    for (std::int32_t c = start; c <= stop; ++c) {
        AppendCellText(word, line, c);
    }
    return word;
}

namespace {

bool StartsWithNoCase(std::string_view word, std::string_view prefix) {
    if (word.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char c = word[i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != prefix[i]) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> AddressIn(std::string word) {
    if (StartsWithNoCase(word, "http://") || StartsWithNoCase(word, "https://")) {
        return word;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> Selection::DoubleClick() const {
    return AddressIn(WordAtMouse());
}

std::optional<std::string> Selection::AddressAt(std::int32_t x, std::int32_t y) const {
    return AddressIn(WordAt(CellAt(x, y)));
}

}  // namespace kestrune
