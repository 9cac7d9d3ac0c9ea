#pragma once

#include <string_view>
#include <utility>

#include "base/regex/RegexService.h"

namespace kestrune {

// The match collection of one rule's pattern search over byte text (Count, Item(0), FirstIndex,
// Length, Value, SubMatches); a class of its own so other layers can declare it ahead.
class MatchCollection : public regex::MatchCollection {
public:
    MatchCollection() = default;
    explicit MatchCollection(regex::MatchCollection matches)
        : regex::MatchCollection(std::move(matches)) {}
};

// The collection for one match found by RegExp::Search in `subject`.
inline MatchCollection MatchFromSpan(std::string_view subject, const regex::MatchSpan& span) {
    regex::Match m;
    const auto& whole = span.groups.at(0);
    m.FirstIndex = whole.begin;
    m.Length = whole.end - whole.begin;
    m.Value = std::string(subject.substr(whole.begin, m.Length));
    for (std::size_t i = 1; i < span.groups.size(); ++i) {
        const auto& g = span.groups[i];
        if (g.matched())
            m.SubMatches.emplace_back(std::string(subject.substr(g.begin, g.end - g.begin)));
        else
            m.SubMatches.emplace_back(std::nullopt);
    }
    MatchCollection matches;
    matches.Append(std::move(m));
    return matches;
}

}  // namespace kestrune
