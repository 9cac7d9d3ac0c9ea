#include "core/commands/LiteralScanner.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

#include "base/regex/RegexService.h"
#include "core/commands/RuleItems.h"

namespace kestrune {

namespace {

constexpr std::uint32_t kMissing = 0xFFFFFFFFu;
// Transitions hold the target's row offset; the high bit says the target ends a literal.
constexpr std::uint32_t kOutputBit = 0x80000000u;
// Bounds the automaton (states are literal bytes, each a row of at most 257 entries), so that
// row offsets fit below kOutputBit and the table stays a few megabytes at most.
constexpr std::size_t kMaxLiteralBytes = 4096;

// ASCII letters only: the bytes of every other character are compared as they are, which for
// UTF-8 is comparing the characters.
unsigned char foldAscii(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 0x20) : c;
}

// Unicode gives two ASCII letters a third case: k the Kelvin sign (U+212A) and s the long s
// (U+017F), which a caseless pattern matches as well. In the text they become their letter, after
// as many filler bytes as the rest of their UTF-8 takes, so every position stays where it is; the
// automaton stays where it is on a filler byte (0xFF, which UTF-8 never holds).
constexpr std::string_view kKelvin = "\u212A";
constexpr std::string_view kLongS = "\u017F";
constexpr unsigned char kFiller = 0xFF;

bool holdsThirdCases(std::string_view text) {
    return text.find(kKelvin) != std::string_view::npos ||
           text.find(kLongS) != std::string_view::npos;
}

// Each `from` in the text becomes `to`, which has as many bytes.
void foldThirdCase(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
}

// The literal side: the letters themselves, without filler (the text skips it).
std::string folded(std::string_view text) {
    std::string out(text);
    for (std::size_t at = 0; (at = out.find(kKelvin, at)) != std::string::npos; ++at)
        out.replace(at, kKelvin.size(), "k");
    for (std::size_t at = 0; (at = out.find(kLongS, at)) != std::string::npos; ++at)
        out.replace(at, kLongS.size(), "s");
    for (char& c : out)
        c = static_cast<char>(foldAscii(static_cast<unsigned char>(c)));
    return out;
}

// How many bytes later than the text's own occurrence of a literal the scanner may place it:
// the filler bytes inside it, two at most for each k and s.
std::size_t fillerSlack(std::string_view foldedLiteral) {
    return 2 * static_cast<std::size_t>(std::count_if(foldedLiteral.begin(), foldedLiteral.end(),
                                                      [](char c) { return c == 'k' || c == 's'; }));
}

// Whether a caseless pattern matches this character of a literal only in the letter cases the
// fold above finds: not a character beyond ASCII (é also finds É, σ finds ς and Σ).
bool foldsInAscii(unsigned char c) {
    return c < 0x80;
}

struct Piece {
    std::string text;
    std::size_t charsBefore = 0;  // characters of the literal before the piece
};

// For a caseless rule the filter looks for the longest stretch of a literal whose letters fold
// in ASCII alone: every match contains that stretch too, in bytes the fold of the text finds.
Piece caselessPiece(std::string_view literal) {
    Piece best;
    std::size_t chars = 0;
    std::size_t start = 0;
    std::size_t startChars = 0;
    auto consider = [&](std::size_t end) {
        if (end - start > best.text.size())
            best = Piece{std::string(literal.substr(start, end - start)), startChars};
    };
    for (std::size_t i = 0; i < literal.size(); ++i) {
        const auto c = static_cast<unsigned char>(literal[i]);
        const bool lead = (c & 0xC0u) != 0x80u;
        if (lead)
            ++chars;
        if (!foldsInAscii(c)) {
            consider(i);
            start = i + 1;
            startChars = chars;
        }
    }
    consider(literal.size());
    return best;
}

}  // namespace

void LiteralScanner::Build(const std::vector<std::string>& literals) {
    std::vector<std::string> lits;
    for (const auto& l : literals)
        lits.push_back(folded(l));

    // Only the bytes that occur in literals need columns; every other byte shares column 0.
    std::uint8_t classOfFolded[256] = {};
    classes_ = 1;
    for (const auto& l : lits)
        for (unsigned char c : l)
            if (classOfFolded[c] == 0)
                classOfFolded[c] = static_cast<std::uint8_t>(classes_++);
    for (unsigned b = 0; b < 256; ++b)
        byteClass_[b] = classOfFolded[foldAscii(static_cast<unsigned char>(b))];
    // The filler byte has a column of its own, in which every state stays as it is.
    const std::size_t filler = classes_++;
    byteClass_[kFiller] = static_cast<std::uint8_t>(filler);

    // The trie, with kMissing for absent edges (state numbers, not yet row offsets).
    std::vector<std::uint32_t> go(classes_, kMissing);
    std::vector<std::vector<std::uint32_t>> own(1);
    lengths_.clear();
    for (std::uint32_t id = 0; id < lits.size(); ++id) {
        lengths_.push_back(static_cast<std::uint32_t>(lits[id].size()));
        if (lits[id].empty())
            continue;
        std::uint32_t s = 0;
        for (unsigned char c : lits[id]) {
            std::uint32_t& edge = go[s * classes_ + classOfFolded[c]];
            if (edge == kMissing) {
                edge = static_cast<std::uint32_t>(own.size());
                own.emplace_back();
                go.resize(go.size() + classes_, kMissing);
            }
            s = go[s * classes_ + classOfFolded[c]];
        }
        own[s].push_back(id);
    }
    const std::size_t states = own.size();

    // Breadth first: failure links, complete transitions, outputs including the failure chain.
    std::vector<std::uint32_t> fail(states, 0);
    std::vector<std::vector<std::uint32_t>> out = own;
    std::deque<std::uint32_t> queue;
    for (std::size_t c = 0; c < classes_; ++c) {
        std::uint32_t& edge = go[c];
        if (edge == kMissing) {
            edge = 0;
        } else {
            fail[edge] = 0;
            queue.push_back(edge);
        }
    }
    while (!queue.empty()) {
        std::uint32_t s = queue.front();
        queue.pop_front();
        out[s].insert(out[s].end(), out[fail[s]].begin(), out[fail[s]].end());
        for (std::size_t c = 0; c < classes_; ++c) {
            std::uint32_t& edge = go[s * classes_ + c];
            if (edge == kMissing) {
                edge = go[fail[s] * classes_ + c];
            } else {
                fail[edge] = go[fail[s] * classes_ + c];
                queue.push_back(edge);
            }
        }
    }

    next_.assign(go.size(), 0);
    for (std::size_t i = 0; i < go.size(); ++i) {
        std::uint32_t target = go[i];
        next_[i] =
            static_cast<std::uint32_t>(target * classes_) | (out[target].empty() ? 0u : kOutputBit);
    }
    for (std::size_t s = 0; s < states; ++s)
        next_[s * classes_ + filler] = static_cast<std::uint32_t>(s * classes_);
    outputStart_.assign(states + 1, 0);
    outputs_.clear();
    for (std::size_t s = 0; s < states; ++s) {
        outputStart_[s] = static_cast<std::uint32_t>(outputs_.size());
        outputs_.insert(outputs_.end(), out[s].begin(), out[s].end());
    }
    outputStart_[states] = static_cast<std::uint32_t>(outputs_.size());
    occurrences_.assign(lits.size(), {});
    state_ = 0;
}

void LiteralScanner::Feed(std::string_view text, std::int64_t streamOffset, bool contiguous,
                          std::vector<std::uint32_t>* hits) {
    if (!contiguous)
        state_ = 0;
    if (lengths_.empty())
        return;
    std::string thirdCases;
    if (holdsThirdCases(text)) {
        thirdCases.assign(text);
        foldThirdCase(thirdCases, kKelvin, "\xFF\xFFk");
        foldThirdCase(thirdCases, kLongS, "\xFFs");
        text = thirdCases;
    }
    std::uint32_t row = state_;
    const std::uint32_t* next = next_.data();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t v = next[row + byteClass_[bytes[i]]];
        row = v & ~kOutputBit;
        if (v & kOutputBit) {
            std::size_t s = row / classes_;
            for (std::uint32_t k = outputStart_[s]; k < outputStart_[s + 1]; ++k) {
                std::uint32_t id = outputs_[k];
                if (hits)
                    hits->push_back(id);
                else
                    occurrences_[id].push_back(streamOffset + static_cast<std::int64_t>(i + 1) -
                                               lengths_[id]);
            }
        }
    }
    state_ = row;
}

std::int64_t LiteralScanner::FirstStartFrom(std::size_t id, std::int64_t from) const {
    const auto& list = occurrences_[id];
    auto it = std::lower_bound(list.begin(), list.end(), from);
    return it == list.end() ? kNever : *it;
}

void LiteralScanner::Forget(std::int64_t before) {
    for (auto& list : occurrences_)
        while (!list.empty() && list.front() < before)
            list.pop_front();
}

void RulePrefilter::rebuild(const std::vector<const RuleItem*>& items) {
    std::unordered_map<std::string, std::uint32_t> ids;
    std::vector<std::string> literals;
    ruleLiterals_.assign(items.size(), {});
    maxOffsets_.assign(items.size(), std::nullopt);
    singleLine_.assign(items.size(), false);
    std::size_t totalLength = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const regex::RequiredLiterals* required = nullptr;
        try {
            required = &items[i]->RegExp().RequiredLiterals();
        } catch (const regex::RegexError&) {
            continue;  // cannot happen for a proved pattern; then the rule is simply not filtered
        }
        std::vector<std::string> keys;
        std::size_t newBytes = 0;
        std::size_t shift = 0;  // the most characters a caseless piece starts into its literal
        std::size_t slack = 0;  // the most filler bytes an occurrence may hold
        bool usable = true;
        for (const auto& lit : required->literals) {
            if (required->caseless) {
                Piece piece = caselessPiece(lit);
                usable = usable && !piece.text.empty();
                shift = std::max(shift, piece.charsBefore);
                keys.push_back(folded(piece.text));
            } else {
                keys.push_back(folded(lit));
            }
            slack = std::max(slack, fillerSlack(keys.back()));
            if (!ids.count(keys.back()))
                newBytes += keys.back().size();
        }
        // Past the table's bound the remaining rules simply run unfiltered, as does a caseless
        // rule with a literal that has no stretch the ASCII fold can find.
        if (!usable || totalLength + newBytes > kMaxLiteralBytes)
            continue;
        totalLength += newBytes;
        // A character the piece starts after may be matched by one of up to four bytes.
        if (required->maxOffset)
            maxOffsets_[i] = *required->maxOffset + 4 * shift + slack;
        singleLine_[i] = required->singleLine;
        for (auto& key : keys) {
            auto [it, added] = ids.emplace(key, static_cast<std::uint32_t>(literals.size()));
            if (added)
                literals.push_back(key);
            ruleLiterals_[i].push_back(it->second);
        }
    }
    scanner_.Build(literals);
    literalRules_.assign(literals.size(), {});
    unfiltered_.clear();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (ruleLiterals_[i].empty())
            unfiltered_.push_back(i);
        for (std::uint32_t id : ruleLiterals_[i])
            literalRules_[id].push_back(i);
    }
}

std::int64_t RulePrefilter::SearchStart(std::size_t index, std::int64_t from, std::string_view text,
                                        std::int64_t textStart) const {
    if (index >= ruleLiterals_.size() || ruleLiterals_[index].empty())
        return from;
    std::int64_t earliest = LiteralScanner::kNever;
    for (std::uint32_t id : ruleLiterals_[index]) {
        std::int64_t at = scanner_.FirstStartFrom(id, from);
        if (at != LiteralScanner::kNever && (earliest == LiteralScanner::kNever || at < earliest))
            earliest = at;
    }
    if (earliest == LiteralScanner::kNever)
        return earliest;
    std::int64_t start = from;
    if (const auto& offset = maxOffsets_[index])
        start = std::max(start, earliest - static_cast<std::int64_t>(*offset));
    // A match that cannot hold a line feed begins on the line of its literal.
    if (singleLine_[index] && earliest > start && earliest - textStart <= std::ssize(text)) {
        std::string_view before = text.substr(static_cast<std::size_t>(start - textStart),
                                              static_cast<std::size_t>(earliest - start));
        auto lf = before.rfind('\n');
        if (lf != std::string_view::npos)
            start += static_cast<std::int64_t>(lf) + 1;
    }
    return start;
}

void RulePrefilter::Candidates(const std::vector<std::uint32_t>& hits,
                               std::vector<std::size_t>& out) const {
    out = unfiltered_;
    for (std::uint32_t id : hits)
        out.insert(out.end(), literalRules_[id].begin(), literalRules_[id].end());
    if (!hits.empty()) {
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
}

bool RulePrefilter::MayMatch(std::size_t index, std::int64_t from) const {
    if (index >= ruleLiterals_.size() || ruleLiterals_[index].empty())
        return true;
    for (std::uint32_t id : ruleLiterals_[index])
        if (scanner_.LastStart(id) >= from)
            return true;
    return false;
}

}  // namespace kestrune
