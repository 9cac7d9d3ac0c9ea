#include "core/commands/ActionCollection.h"

#include <limits>
#include <string_view>

#include "core/commands/CommandSession.h"
#include "core/commands/MatchCollection.h"

namespace kestrune {

ActionCollection::ActionCollection() : buffer_(static_cast<std::size_t>(kBufferSize), '\0') {}

void ActionCollection::AppendToBuffer(const std::string& t) {
    std::string_view text = t;
    if (text.size() > static_cast<std::size_t>(kBufferSize))
        text = text.substr(text.size() - static_cast<std::size_t>(kBufferSize));
    const auto n = static_cast<std::int32_t>(text.size());
    buffer_.erase(0, text.size());
    buffer_.append(text);

    appended_ += n;
    for (const auto& action : items_) {
        std::int32_t idx = action->SearchFromIdx() - n;
        action->SetSearchFromIdx(idx < 1 ? 1 : idx);
    }
}

void ActionCollection::Evaluate(const std::string& text) {
    const std::int64_t before = appended_;
    AppendToBuffer(text);
    const auto added = static_cast<std::size_t>(appended_ - before);
    refreshFilter(before, added);

    for (std::size_t i = 0; i < items_.size(); ++i) {
        // Held so that a command which removes this action does not pull it from under the scan.
        std::shared_ptr<Action> action = items_[i];
        if (!action->Enabled() || action->Pattern().empty())
            continue;
        if (!filter_.MayMatch(i, streamPositionOf(action->SearchFromIdx())))
            continue;
        scan(*action, i);
    }
}

void ActionCollection::refreshFilter(std::int64_t from, std::size_t added) {
    const bool rebuilt = filter_.Sync(items_);
    if (!rebuilt && scannedUpTo_ == from) {
        filter_.Scanner().Feed(std::string_view(buffer_).substr(buffer_.size() - added), from,
                               true);
    } else if (rebuilt || scannedUpTo_ != appended_) {
        // Start over from the whole buffer, so no occurrence is recorded twice.
        filter_.Scanner().Forget(std::numeric_limits<std::int64_t>::max());
        filter_.Scanner().Feed(buffer_, appended_ - kBufferSize, false);
    }
    if (scannedUpTo_ != appended_)
        filter_.Scanner().Forget(appended_ - kBufferSize);  // what has left the buffer
    scannedUpTo_ = appended_;
}

void ActionCollection::ScanAction(Action& action) {
    scan(action, kNoFilter);
}

bool ActionCollection::scan(Action& action, std::size_t filterIndex) {
    bool fired = false;
    regex::MatchSpan span;
    while (true) {
        const std::int32_t idx = action.SearchFromIdx();
        // 2049 and beyond: nothing unsearched is left, not even an empty text to match.
        if (idx < 1 || idx > kBufferSize)
            break;
        if (filterIndex != kNoFilter && !filter_.MayMatch(filterIndex, streamPositionOf(idx)))
            break;
        std::string_view rest = std::string_view(buffer_).substr(static_cast<std::size_t>(idx - 1));
        std::size_t start = 0;
        if (filterIndex != kNoFilter) {
            // No match begins before the earliest place its literal allows; the text searched
            // still starts at SearchFromIdx, so "^" keeps its meaning there.
            std::int64_t from = streamPositionOf(idx);
            std::int64_t earliest =
                filter_.SearchStart(filterIndex, from, buffer_, appended_ - kBufferSize);
            if (earliest == LiteralScanner::kNever)
                break;
            start = static_cast<std::size_t>(earliest - from);
        }
        try {
            if (!action.RegExp().Search(rest, start, span))
                break;
        } catch (const regex::RegexError&) {
            break;  // too complex for this text: as if it did not match
        }
        const auto first = static_cast<std::int32_t>(span.groups[0].begin);
        const auto length = static_cast<std::int32_t>(span.groups[0].end - span.groups[0].begin);
        // An empty match steps one character on, so the scan ends and no position fires twice.
        action.SetSearchFromIdx(idx + first + (length == 0 ? 1 : length));
        MatchCollection matches = MatchFromSpan(rest, span);
        const std::string command = action.Command();
        fired = true;
        if (session_)
            session_->EvaluateCommand(command, &matches);
        if (filterIndex != kNoFilter) {
            // The command may have changed the rules or fed the buffer (a nested event loop); the
            // filter goes on only while it still describes this action at that position.
            refreshFilter(appended_, 0);
            if (filterIndex >= items_.size() || items_[filterIndex].get() != &action)
                filterIndex = kNoFilter;
        }
    }
    return fired;
}

}  // namespace kestrune
