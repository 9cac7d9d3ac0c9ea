#include "core/session/OpenSessionList.h"

#include <algorithm>
#include <cctype>

#include "base/Error.h"
#include "base/ErrorNumbers.h"
#include "core/session/Session.h"

namespace kestrune {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

void OpenSessionList::Add(Session* session) {
    items_.push_back(session);
}

void OpenSessionList::Remove(std::int32_t index) {
    if (index == -1) {
        return;
    }
    items_.erase(items_.begin() +
                 static_cast<std::ptrdiff_t>(checked(index, "SessionCollection.Remove")));
}

Session* OpenSessionList::Item(std::int32_t index) const {
    return items_[checked(index, "SessionCollection.Item")];
}

void OpenSessionList::SetItem(std::int32_t index, Session* session) {
    items_[checked(index, "SessionCollection.Item")] = session;
}

std::int32_t OpenSessionList::GetIndex(std::string_view sessionName) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i] != nullptr && equalsIgnoringCase(items_[i]->SessionName(), sessionName)) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

std::int32_t OpenSessionList::GetIndex(const Session* session) const {
    const auto it = std::find(items_.begin(), items_.end(), session);
    return it == items_.end() ? -1 : static_cast<std::int32_t>(it - items_.begin());
}

std::size_t OpenSessionList::checked(std::int32_t index, const char* source) const {
    if (index < 0 || index >= Count()) {
        throw Error::Standard(errors::kSubscriptOutOfRange, source);
    }
    return static_cast<std::size_t>(index);
}

}  // namespace kestrune
