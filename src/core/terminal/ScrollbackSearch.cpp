#include "core/terminal/ScrollbackSearch.h"

#include <algorithm>

#include "core/terminal/Terminal.h"

namespace kestrune {

namespace {

// The pattern dialect's special characters, escaped so that plain text matches itself.
std::u16string EscapedLiteral(const std::u16string& text) {
    static const std::u16string kSpecial = u"\\^$.|?*+()[]{}/";
    std::u16string out;
    for (const char16_t c : text) {
        if (kSpecial.find(c) != std::u16string::npos) {
            out.push_back(u'\\');
        }
        out.push_back(c);
    }
    return out;
}

void AppendUtf16(std::u16string& out, char32_t c) {
    if (c >= 0x10000) {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(c));
    }
}

// A cell that only continues the character before it (the right half of a wide character)
// holds a value beyond Unicode.
bool ContinuesCharacter(char32_t c) {
    return c > 0x10FFFF;
}

}  // namespace

std::optional<std::string> ScrollbackSearch::SetQuery(const std::u32string& text, bool isRegex,
                                                      bool matchCase) {
    Clear();
    if (text.empty()) {
        return std::nullopt;
    }
    std::u16string units;
    for (const char32_t c : text) {
        AppendUtf16(units, c);
    }
    pattern_.SetPattern(isRegex ? units : EscapedLiteral(units));
    pattern_.SetIgnoreCase(!matchCase);
    try {
        pattern_.Compile();
    } catch (const regex::RegexError& e) {
        return std::string(e.what());
    }
    active_ = true;
    return std::nullopt;
}

void ScrollbackSearch::Clear() {
    active_ = false;
    matches_.clear();
    byLine_.clear();
    current_.reset();
    seen_.reset();
}

void ScrollbackSearch::Update(const Terminal& terminal) {
    const std::int32_t ring = terminal.RingLines();
    const Seen now{terminal.LinesScrolled(), terminal.Layouts(), ring, terminal.Rows(),
                   terminal.BottomIndex()};
    const std::uint64_t scrolled = seen_ ? now.linesScrolled - seen_->linesScrolled : 0;
    // The newest `fresh` lines are read again: what was the live screen, the lines scrolled
    // since (the reused oldest lines among them) and the live screen now.
    const std::uint64_t fresh =
        seen_ ? scrolled + static_cast<std::uint64_t>(std::max(seen_->rows, now.rows)) : 0;
    const std::int32_t bottom = terminal.BottomIndex();
    auto age = [&](std::int32_t line) { return ((line - bottom - 1) % ring + ring) % ring; };
    // A ring slot is reused as lines scroll, so the current match is followed by its line's
    // number counted from the first line ever written: the lines scrolled plus its age. Only a
    // new layout or ring renumbers the lines, and then its slot is all there is to go by.
    std::optional<Match> was;
    if (current_) {
        was = matches_[*current_];
        if (seen_ && now.layouts == seen_->layouts && now.ringLines == seen_->ringLines) {
            const std::int64_t number = static_cast<std::int64_t>(seen_->linesScrolled) +
                                        ((was->line - seen_->bottom - 1) % ring + ring) % ring -
                                        static_cast<std::int64_t>(now.linesScrolled);
            // Below 0 the line has left the ring: no line holds the match any more.
            was->line = number < 0 ? -1 : (bottom + 1 + static_cast<std::int32_t>(number)) % ring;
        }
    }
    if (!seen_ || !active_ || now.layouts != seen_->layouts || now.ringLines != seen_->ringLines ||
        fresh >= static_cast<std::uint64_t>(ring)) {
        matches_.clear();
        if (active_) {
            for (std::int32_t a = 0; a < ring; ++a) {
                const std::int32_t line = (bottom + 1 + a) % ring;
                ScanLine(terminal.Line(line), line);
            }
        }
        Index(was);
        seen_ = now;
        return;
    }
    seen_ = now;
    const auto firstFresh = static_cast<std::int32_t>(static_cast<std::uint64_t>(ring) - fresh);
    std::erase_if(matches_, [&](const Match& m) { return age(m.line) >= firstFresh; });
    for (std::int32_t a = firstFresh; a < ring; ++a) {
        const std::int32_t line = (bottom + 1 + a) % ring;
        ScanLine(terminal.Line(line), line);
    }
    Index(was);
}

void ScrollbackSearch::Index(const std::optional<Match>& was) {
    byLine_.clear();
    current_.reset();
    for (std::size_t i = 0; i < matches_.size();) {
        std::size_t j = i + 1;
        while (j < matches_.size() && matches_[j].line == matches_[i].line) {
            ++j;
        }
        byLine_[matches_[i].line] = {i, j};
        i = j;
    }
    if (was && !matches_.empty()) {
        current_ = 0;
        const auto [from, to] = MatchesOn(was->line);
        for (std::size_t i = from; i < to; ++i) {
            if (matches_[i] == *was) {
                current_ = i;
            }
        }
    }
}

void ScrollbackSearch::Update(std::int32_t ring, std::int32_t bottom,
                              const std::function<const ScreenLine&(std::int32_t)>& lineAt) {
    std::optional<Match> was;
    if (current_) {
        was = matches_[*current_];
    }
    matches_.clear();
    seen_.reset();
    if (active_) {
        for (std::int32_t age = 0; age < ring; ++age) {
            const std::int32_t line = (bottom + 1 + age) % ring;
            ScanLine(lineAt(line), line);
        }
    }
    Index(was);
}

void ScrollbackSearch::ScanLine(const ScreenLine& cells, std::int32_t line) {
    const std::int32_t size = cells.Size();
    if (size == 0) {
        return;
    }
    text_.clear();
    unitFirst_.clear();
    unitEnd_.clear();
    for (std::int32_t c = 0; c < size; ++c) {
        const char32_t ch = cells.At(c).ch;
        if (ContinuesCharacter(ch) && !unitFirst_.empty()) {
            for (std::size_t u = unitEnd_.size(); u-- > 0 && unitFirst_[u] == unitFirst_.back();) {
                unitEnd_[u] = c + 1;
            }
            continue;
        }
        AppendUtf16(text_, ch == 0 || ContinuesCharacter(ch) ? U' ' : ch);
        while (unitFirst_.size() < text_.size()) {
            unitFirst_.push_back(c);
            unitEnd_.push_back(c + 1);
        }
    }
    regex::MatchSpan span;
    for (std::size_t at = 0; at < text_.size() && pattern_.Search(text_, at, span);) {
        const auto [b, e] = span.groups[0];
        if (e == b) {
            at = b + 1;  // an empty match marks nothing; look on from the next unit
            continue;
        }
        matches_.push_back(Match{line, unitFirst_[b], unitEnd_[e - 1]});
        at = e;
    }
}

void ScrollbackSearch::Next() {
    if (matches_.empty()) {
        return;
    }
    current_ = !current_ || *current_ == 0 ? matches_.size() - 1 : *current_ - 1;
}

void ScrollbackSearch::Previous() {
    if (matches_.empty()) {
        return;
    }
    current_ = !current_ ? matches_.size() - 1 : (*current_ + 1) % matches_.size();
}

std::pair<std::size_t, std::size_t> ScrollbackSearch::MatchesOn(std::int32_t line) const {
    const auto it = byLine_.find(line);
    return it == byLine_.end() ? std::pair<std::size_t, std::size_t>{0, 0} : it->second;
}

}  // namespace kestrune
