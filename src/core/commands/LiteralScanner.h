#pragma once

// Many rules over the same text: most of them cannot match because a literal that every match of
// theirs contains is absent. One Aho-Corasick pass over the text finds where each such literal
// occurs, so a rule runs its expression only when one of its literals lies inside the part of the
// text it searches, and starts no earlier than that literal allows: a bound on its distance from
// the start of a match, or the start of its line for a pattern that cannot span a line feed.
// ASCII letter case is folded on both sides (for a case-sensitive rule that is still a necessary
// condition); the bytes of other characters compare as they are, so a caseless rule looks only
// for the stretch of its literal that the ASCII fold finds in every letter case. The text searched
// is never changed, only where in it the search begins.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/commands/RuleItems.h"

namespace kestrune {

class LiteralScanner {
public:
    static constexpr std::int64_t kNever = -1;

    // Rebuilds the automaton; positions seen so far are forgotten.
    void Build(const std::vector<std::string>& literals);
    std::size_t LiteralCount() const { return lengths_.size(); }

    // Feeds text that continues the stream at absolute position `streamOffset` (the offset of its
    // first byte). `contiguous` false: the text does not follow what was fed before.
    // Records where each literal occurs; when `hits` is given, only appends the id of every
    // literal found to it instead (one text on its own, such as a typed line).
    void Feed(std::string_view text, std::int64_t streamOffset, bool contiguous,
              std::vector<std::uint32_t>* hits = nullptr);
    // The absolute start of the latest occurrence of literal `id`, or kNever.
    std::int64_t LastStart(std::size_t id) const {
        return occurrences_[id].empty() ? kNever : occurrences_[id].back();
    }
    // The absolute start of the first occurrence of literal `id` that starts at or after `from`,
    // or kNever. Only occurrences since the last Forget are known.
    std::int64_t FirstStartFrom(std::size_t id, std::int64_t from) const;
    // Drops what is known of occurrences that start before `before`.
    void Forget(std::int64_t before);

private:
    std::size_t classes_ = 1;
    std::uint8_t byteClass_[256] = {};
    std::vector<std::uint32_t> next_;         // state * classes_ + class
    std::vector<std::uint32_t> outputStart_;  // per state, into outputs_ (size states + 1)
    std::vector<std::uint32_t> outputs_;      // literal ids ending at each state
    std::vector<std::uint32_t> lengths_;      // per literal
    std::vector<std::deque<std::int64_t>> occurrences_;  // per literal, ascending starts
    std::uint32_t state_ = 0;
};

// The literal filter of one rule collection, rebuilt when its rules' expressions change.
class RulePrefilter {
public:
    // `items` in priority order. Cheap when nothing changed since the last call.
    template <class Ptr>
    bool Sync(const std::vector<Ptr>& items) {
        const std::uint64_t revision = RuleItem::RulesRevision();
        if (revision == revision_ && items.size() == keys_.size())
            return false;
        revision_ = revision;
        if (unchanged(items))
            return false;
        keys_.clear();
        std::vector<const RuleItem*> raw;
        raw.reserve(items.size());
        for (const auto& item : items) {
            keys_.push_back(keyOf(*item));
            raw.push_back(&*item);
        }
        rebuild(raw);
        return true;
    }

    LiteralScanner& Scanner() { return scanner_; }
    // Whether rule `index` may match in text that starts at absolute position `from` and ends at
    // the end of what has been fed.
    bool MayMatch(std::size_t index, std::int64_t from) const;
    // The earliest absolute position at which a match of rule `index` can begin, given that none
    // begins before `from`; LiteralScanner::kNever when none can begin in what has been fed.
    // `text` is the fed text from absolute position `textStart` on, covering `from` onwards.
    std::int64_t SearchStart(std::size_t index, std::int64_t from, std::string_view text,
                             std::int64_t textStart) const;
    // The rules that may match, in priority order, given the literals one Feed found.
    void Candidates(const std::vector<std::uint32_t>& hits, std::vector<std::size_t>& out) const;

private:
    struct Key {
        const RuleItem* item;
        std::uint64_t version;
        bool operator==(const Key&) const = default;
    };
    static Key keyOf(const RuleItem& item) { return Key{&item, item.ExpressionVersion()}; }
    template <class Ptr>
    bool unchanged(const std::vector<Ptr>& items) const {
        if (items.size() != keys_.size())
            return false;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (!(keyOf(*items[i]) == keys_[i]))
                return false;
        return true;
    }
    void rebuild(const std::vector<const RuleItem*>& items);

    std::uint64_t revision_ = static_cast<std::uint64_t>(-1);
    std::vector<Key> keys_;
    LiteralScanner scanner_;
    // Per rule: the literal ids of which one occurs in every match; empty: no filter.
    std::vector<std::vector<std::uint32_t>> ruleLiterals_;
    std::vector<std::vector<std::size_t>> literalRules_;  // per literal id
    std::vector<std::size_t> unfiltered_;                 // rules without literals
    std::vector<std::optional<std::size_t>> maxOffsets_;  // per rule
    std::vector<bool> singleLine_;                        // per rule
};

}  // namespace kestrune
