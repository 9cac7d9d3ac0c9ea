#include "core/commands/WordCompletion.h"

#include <algorithm>

namespace kestrune {

namespace {

// Letter case folded for comparing: ASCII and the Latin-1 letters, and Greek and Cyrillic's
// basic capitals; other scripts compare as they are.
char32_t Folded(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
        (c >= 0x391 && c <= 0x3AB) || (c >= 0x410 && c <= 0x42F)) {
        return c + 0x20;
    }
    if (c >= 0x400 && c <= 0x40F) {
        return c + 0x50;
    }
    return c;
}

bool SameFolded(std::u32string_view a, std::u32string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char32_t x, char32_t y) { return Folded(x) == Folded(y); });
}

}  // namespace

bool WordCompletion::IsWordChar(char32_t c) {
    if (c < 0x80) {
        return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') ||
               c == U'_' || c == U'-' || c == U'\'';
    }
    // Latin-1's letters but not its signs; no punctuation, symbol or space block beyond; no
    // cell that only continues a wide character.
    return (c >= 0xC0 && c != 0xD7 && c != 0xF7) && !(c >= 0x2000 && c <= 0x2BFF) &&
           !(c >= 0x3000 && c <= 0x303F) && !(c >= 0xFE30 && c <= 0xFE4F) &&
           !(c >= 0xFF00 && c <= 0xFF0F) && c <= 0x10FFFF;
}

std::vector<std::u32string> WordCompletion::Candidates(std::u32string_view prefix,
                                                       const std::vector<std::u32string>& texts) {
    std::vector<std::u32string> found;
    if (prefix.empty()) {
        return found;
    }
    for (const std::u32string& text : texts) {
        // From the end of the text back: its last word is the most recent.
        std::size_t end = text.size();
        while (end > 0) {
            while (end > 0 && !IsWordChar(text[end - 1])) {
                --end;
            }
            std::size_t begin = end;
            while (begin > 0 && IsWordChar(text[begin - 1])) {
                --begin;
            }
            const std::u32string_view word(text.data() + begin, end - begin);
            end = begin;
            if (word.size() <= prefix.size() ||
                !SameFolded(word.substr(0, prefix.size()), prefix)) {
                continue;
            }
            if (std::none_of(found.begin(), found.end(),
                             [&](const std::u32string& w) { return SameFolded(w, word); })) {
                found.emplace_back(word);
            }
        }
    }
    return found;
}

std::optional<WordCompletion::Edit> WordCompletion::Tab(
    const std::u32string& text, std::size_t caret,
    const std::function<std::vector<std::u32string>()>& texts) {
    if (round_ && (round_->shown.text != text || round_->shown.caret != caret)) {
        round_.reset();  // the text changed since the last Tab: a new round
    }
    if (!round_) {
        caret = std::min(caret, text.size());
        std::size_t start = caret;
        while (start > 0 && IsWordChar(text[start - 1])) {
            --start;
        }
        if (start == caret) {
            return std::nullopt;
        }
        Round round;
        round.start = start;
        round.typed = text.substr(start, caret - start);
        round.offers = Candidates(round.typed, texts());
        if (round.offers.empty()) {
            return std::nullopt;
        }
        round.shown = Edit{text, caret};
        round_ = std::move(round);
    }
    Round& r = *round_;
    const std::u32string& word = r.next < r.offers.size() ? r.offers[r.next] : r.typed;
    r.next = (r.next + 1) % (r.offers.size() + 1);
    // The word shown last runs from the start up to the caret it left.
    Edit edit;
    edit.text = r.shown.text.substr(0, r.start) + word + r.shown.text.substr(r.shown.caret);
    edit.caret = r.start + word.size();
    r.shown = edit;
    return edit;
}

}  // namespace kestrune
