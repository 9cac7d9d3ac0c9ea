#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune {

// Tab in the command box: the word before the caret is completed from the words the player saw
// lately (the output) and typed (the history), the most recent first. Tab again offers the next
// one and, after the last, the word as typed; any other key ends the round.
class WordCompletion {
public:
    // Characters of a word: letters and digits of any script, '_' and '-' and '\''.
    static bool IsWordChar(char32_t c);
    // The words of `texts` (the newest text first; within a text the last word is the newest)
    // that start with `prefix` in any letter case and are longer than it, each once, the most
    // recent first.
    static std::vector<std::u32string> Candidates(std::u32string_view prefix,
                                                  const std::vector<std::u32string>& texts);

    struct Edit {
        std::u32string text;
        std::size_t caret = 0;
    };
    // One Tab in `text` with the caret at `caret`. The first Tab of a round takes the word
    // before the caret and asks `texts` for the words to offer; nullopt when there is no word
    // there or nothing to offer, and the text stays as it is.
    std::optional<Edit> Tab(const std::u32string& text, std::size_t caret,
                            const std::function<std::vector<std::u32string>()>& texts);
    // Any other key, or a text changed by other means.
    void End() { round_.reset(); }
    bool InRound() const { return round_.has_value(); }

private:
    struct Round {
        std::size_t start = 0;  // where the word begins
        std::u32string typed;   // the word as typed
        std::vector<std::u32string> offers;
        std::size_t next = 0;  // offers.size() stands for the word as typed
        Edit shown;            // what the last Tab left, to see whether the text moved on since
    };
    std::optional<Round> round_;
};

}  // namespace kestrune
