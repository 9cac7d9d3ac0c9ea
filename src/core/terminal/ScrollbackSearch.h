#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/regex/RegexService.h"

namespace kestrune {

class ScreenLine;
class Terminal;

// Finds a text or a regular expression in every line of the terminal's ring, the history and the
// live screen, oldest line first. A match is given in cells of its ring line: a character that
// takes two cells covers both, so columns never count bytes or UTF-16 units. Lines stay where
// they are while output arrives, so after Update a match keeps its ring line; one whose line left
// the ring is gone.
class ScrollbackSearch {
public:
    struct Match {
        std::int32_t line = 0;   // ring line
        std::int32_t first = 0;  // first cell
        std::int32_t end = 0;    // one past the last cell
        friend bool operator==(const Match&, const Match&) = default;
    };

    // A new query; empty text finds nothing. Returns the pattern's error text when the regular
    // expression is rejected (and then finds nothing).
    std::optional<std::string> SetQuery(const std::u32string& text, bool isRegex, bool matchCase);
    bool HasQuery() const { return active_; }
    void Clear();

    // Searches the ring again as it is now. Only the lines that may have changed are read again:
    // the live screen and the lines scrolled since the last search, or every line after a new
    // layout. The current match stays the current one while it is still found; when its line
    // has left the ring, the oldest match takes its place.
    void Update(const Terminal& terminal);
    // Searches a whole ring: `ringLines` lines, `bottom` the newest, `line` each one.
    void Update(std::int32_t ringLines, std::int32_t bottom,
                const std::function<const ScreenLine&(std::int32_t)>& line);

    // Oldest first; within a line from left to right.
    const std::vector<Match>& Matches() const { return matches_; }
    // Index into Matches().
    std::optional<std::size_t> Current() const { return current_; }
    // The player reads back from the bottom: Next is the next older match, Previous the next
    // newer one, each wrapping at the ends; from no current match both go to the newest.
    void Next();
    void Previous();
    // Matches on one ring line: a range of Matches().
    std::pair<std::size_t, std::size_t> MatchesOn(std::int32_t line) const;

private:
    void ScanLine(const ScreenLine& cells, std::int32_t line);
    void Index(const std::optional<Match>& was);

    // What the terminal's ring was like at the last search, to read only what changed since.
    struct Seen {
        std::uint64_t linesScrolled = 0;
        std::uint64_t layouts = 0;
        std::int32_t ringLines = 0;
        std::int32_t rows = 0;
        std::int32_t bottom = 0;
    };
    std::optional<Seen> seen_;

    regex::RegExp16 pattern_;
    bool active_ = false;
    std::vector<Match> matches_;
    std::unordered_map<std::int32_t, std::pair<std::size_t, std::size_t>> byLine_;
    std::optional<std::size_t> current_;
    // Scratch for one line: its characters in UTF-16 and, per unit, its cells.
    std::u16string text_;
    std::vector<std::int32_t> unitFirst_;
    std::vector<std::int32_t> unitEnd_;
};

}  // namespace kestrune
