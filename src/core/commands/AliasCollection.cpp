#include "core/commands/AliasCollection.h"

#include "core/commands/MatchCollection.h"
#include "core/commands/ToolBox.h"

namespace kestrune {

std::optional<std::string> AliasCollection::Evaluate(std::string_view text) {
    filter_.Sync(items_);
    hits_.clear();
    filter_.Scanner().Feed(text, 0, false, &hits_);
    filter_.Candidates(hits_, candidates_);

    regex::MatchSpan span;
    for (std::size_t i : candidates_) {
        const Alias& alias = *items_[i];
        if (!alias.Enabled())
            continue;
        try {
            if (!alias.RegExp().Search(text, 0, span))
                continue;
        } catch (const regex::RegexError&) {
            continue;  // too complex for this line: as if it did not match
        }
        MatchCollection matches = MatchFromSpan(text, span);
        return ToolBox::InsertParameters(alias.Command(), &matches);
    }
    return std::nullopt;
}

}  // namespace kestrune
