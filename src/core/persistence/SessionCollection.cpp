/*
 * Holds an ordered list of Session pointers, looked up by position, name or pointer. Both GetIndex
 * forms return -1 for no match, which Remove ignores, while other positions pass through checked
 * before they reach the vector. Removing or replacing an entry drops only the pointer; no Session
 * is deleted here.
 */
#include "core/persistence/SessionCollection.h"

#include <algorithm>
#include <cctype>

#include "core/Error.h"
#include "core/session/Session.h"
#include "vbscript/Errors.h"

namespace kestrune {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes must match first, as std::equal takes its length from `a` alone. The casts matter
    // because std::tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

void SessionCollection::Add(Session* session) {
    m_items.push_back(session);
}

void SessionCollection::Remove(std::int32_t index) {
    if (index == -1) {
        return;
    }
    // Later entries move down: removing 1 from A, B, C leaves C at 1.
    m_items.erase(m_items.begin() +
                  static_cast<std::ptrdiff_t>(checked(index, "SessionCollection.Remove")));
}

Session* SessionCollection::Item(std::int32_t index) const {
    return m_items[checked(index, "SessionCollection.Item")];
}

void SessionCollection::SetItem(std::int32_t index, Session* session) {
    m_items[checked(index, "SessionCollection.Item")] = session;
}

std::int32_t SessionCollection::GetIndex(std::string_view sessionName) const {
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        // Null entries are skipped, and the first of several equal names wins.
        if (m_items[i] != nullptr && equalsIgnoringCase(m_items[i]->SessionName(), sessionName)) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

std::int32_t SessionCollection::GetIndex(const Session* session) const {
    const auto it = std::find(m_items.begin(), m_items.end(), session);
    return it == m_items.end() ? -1 : static_cast<std::int32_t>(it - m_items.begin());
}

std::size_t SessionCollection::checked(std::int32_t index, const char* source) const {
    if (index < 0 || index >= Count()) {
        throw Error(vbscript::errors::kSubscriptOutOfRange,
                    std::string(vbscript::errorText(vbscript::errors::kSubscriptOutOfRange)),
                    source);
    }
    return static_cast<std::size_t>(index);
}

}  // namespace kestrune
