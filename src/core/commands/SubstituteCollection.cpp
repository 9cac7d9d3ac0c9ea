#include "core/commands/SubstituteCollection.h"

#include <memory>
#include <string_view>

#include "core/commands/CommandHandler.h"
#include "core/commands/CommandSession.h"
#include "core/commands/MatchCollection.h"

namespace kestrune {

void SubstituteCollection::Evaluate(std::string& text) {
    filter_.Sync(items_);
    // The filter describes the chunk as it arrived. Once a substitute has rewritten it, the
    // later ones search the new text unfiltered: a replacement may hold what they look for.
    const std::int64_t from = streamOffset_;
    filter_.Scanner().Forget(from);
    filter_.Scanner().Feed(text, from, false);
    streamOffset_ += static_cast<std::int64_t>(text.size()) + 1;
    bool filtered = true;

    for (std::size_t i = 0; i < items_.size(); ++i) {
        std::shared_ptr<Substitute> substitute = items_[i];
        if (!substitute->Enabled() || substitute->Pattern().empty())
            continue;
        if (filtered && !filter_.MayMatch(i, from))
            continue;
        if (ApplySubstitute(*substitute, text))
            filtered = false;
    }
}

bool SubstituteCollection::ApplySubstitute(Substitute& substitute, std::string& text) {
    if (!session_)
        return false;
    bool replaced = false;
    regex::MatchSpan span;
    std::size_t start = 1;  // 1-based position in `text` where the current search began
    while (true) {
        std::string_view rest = std::string_view(text).substr(start - 1);
        try {
            if (!substitute.RegExp().Search(rest, 0, span))
                break;
        } catch (const regex::RegexError&) {
            break;  // too complex for this text: as if it did not match
        }
        const std::size_t first = span.groups[0].begin;
        const std::size_t length = span.groups[0].end - first;
        MatchCollection matches = MatchFromSpan(rest, span);
        const std::string command = substitute.Command();
        std::string r = session_->CmdHandler().EvaluateAlias(command, true, &matches);
        text.replace(start - 1 + first, length, r);
        replaced = true;
        start += first + r.size();
        // After an empty match the character behind it (all of its UTF-8) is passed over, so the
        // loop ends.
        if (length == 0) {
            ++start;
            while (start <= text.size() &&
                   (static_cast<unsigned char>(text[start - 1]) & 0xC0u) == 0x80u)
                ++start;
        }
        if (start > text.size())
            break;
    }
    return replaced;
}

}  // namespace kestrune
