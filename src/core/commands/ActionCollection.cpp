#include "core/commands/ActionCollection.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "core/commands/CommandSession.h"
#include "core/commands/MatchCollection.h"

namespace kestrune {

ActionCollection::ActionCollection() : buffer_(static_cast<std::size_t>(kBufferSize), '\0') {}

namespace {

// The start of the last `count` characters of UTF-8 `text` (0 when it has no more); `count` is
// left with how many it lacked. Eight bytes at a time while more characters than that are wanted
// (a byte starts a character unless it is a continuation byte, 10xxxxxx); such a step may stop
// inside a character, which the walk byte by byte then finishes.
std::size_t lastCharacters(std::string_view text, std::size_t& count) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    std::size_t at = text.size();
    while (count > 8 && at > 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + at - 8, sizeof word);
        const std::uint64_t continuations = word & ~(word << 1) & kHighBits;
        at -= 8;
        count -= static_cast<std::size_t>(8 - std::popcount(continuations));
    }
    while (count > 0 && at > 0) {
        --at;
        while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0u) == 0x80u)
            --at;
        --count;
    }
    return at;
}

// The byte offset after the first `count` characters of UTF-8 `text`.
std::size_t firstCharacters(std::string_view text, std::size_t count) {
    std::size_t at = 0;
    while (count > 0 && at < text.size()) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0u) == 0x80u)
            ++at;
        --count;
    }
    return at;
}

std::size_t characters(std::string_view text) {
    std::size_t n = 0;
    for (const char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0u) == 0x80u ? 0 : 1;
    return n;
}

}  // namespace

void ActionCollection::AppendToBuffer(std::string_view text) {
    // The buffer holds the last kBufferSize characters: a character of UTF-8 takes one to four
    // bytes, so its byte size varies, and no character is ever cut.
    const auto limit = static_cast<std::size_t>(kBufferSize);
    std::size_t count = 0;
    if (text.size() > limit) {
        // The walk back counts the characters it keeps, so the text is not counted again.
        std::size_t left = limit;
        text = text.substr(lastCharacters(text, left));
        count = limit - left;
        if (!text.empty() && (static_cast<unsigned char>(text[0]) & 0xC0u) == 0x80u)
            --count;  // a stray continuation byte at the very start is no character of its own
    } else {
        count = characters(text);
    }
    // The buffer holds no more than `limit` characters: that many new ones replace it all.
    const std::size_t dropped = count >= limit ? buffer_.size() : firstCharacters(buffer_, count);
    buffer_.erase(0, dropped);
    buffer_.append(text);

    appended_ += static_cast<std::int64_t>(text.size());
    const auto n = static_cast<std::int32_t>(dropped);
    for (const auto& action : items_) {
        std::int32_t idx = action->SearchFromIdx() - n;
        action->SetSearchFromIdx(idx < 1 ? 1 : idx);
    }
}

void ActionCollection::Evaluate(std::string_view text) {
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
        filter_.Scanner().Feed(buffer_, bufferStart(), false);
    }
    if (scannedUpTo_ != appended_)
        filter_.Scanner().Forget(bufferStart());  // what has left the buffer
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
        // Past the buffer's last byte and one: nothing unsearched is left, not even an empty
        // text to match.
        if (idx < 1 || idx > static_cast<std::int32_t>(buffer_.size()))
            break;
        if (filterIndex != kNoFilter && !filter_.MayMatch(filterIndex, streamPositionOf(idx)))
            break;
        std::string_view rest = std::string_view(buffer_).substr(static_cast<std::size_t>(idx - 1));
        std::size_t start = 0;
        if (filterIndex != kNoFilter) {
            // No match begins before the earliest place its literal allows; the text searched
            // still starts at SearchFromIdx, so "^" keeps its meaning there.
            std::int64_t from = streamPositionOf(idx);
            std::int64_t earliest = filter_.SearchStart(filterIndex, from, buffer_, bufferStart());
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
        std::int32_t step = length;
        if (length == 0) {
            const auto at = static_cast<std::size_t>(idx - 1 + first);
            step = at < buffer_.size() ? static_cast<std::int32_t>(firstCharacters(
                                             std::string_view(buffer_).substr(at), 1))
                                       : 1;
        }
        action.SetSearchFromIdx(idx + first + step);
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
