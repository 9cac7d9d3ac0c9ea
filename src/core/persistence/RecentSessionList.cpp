/*
 * Keeps an ordered list of session files both in memory and in the settings store, and joins the
 * two by replaying changes instead of overwriting. An edit becomes a closure that runs on
 * entries_, is queued in unstored_ and then runs again, in Store, on the list freshly read from
 * the store. The merged result is written and replaces entries_. Closures find their entry by file
 * name because its position can differ between the two lists. For the same reason a position
 * looked up before an edit may no longer fit after it.
 */
#include "core/persistence/RecentSessionList.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/Error.h"
#include "base/ErrorNumbers.h"
#include "base/text/Utf8Text.h"
#include "core/persistence/SettingsStore.h"

namespace kestrune {

namespace {

bool equalsUpper(std::string_view a, std::string_view b) {
    return text::SameTextIgnoringCase(a, b);
}

std::string asString(const SettingValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) {
        return *s;
    }
    throw Error(kErrRegistryType, "UnKnown data type.", "RecentCollection.Load");
}

// A template because Entry is a private type that code outside the class cannot name; the argument
// deduces it. Without a match it returns end(), which callers must test before using the iterator.
template <class Entries>
auto findFile(Entries& entries, std::string_view fileName) {
    return std::find_if(entries.begin(), entries.end(),
                        [&](const auto& e) { return equalsUpper(e.fileName, fileName); });
}

}  // namespace

RecentSessionList::RecentSessionList() {
    load();
}

RecentSessionList::~RecentSessionList() {
    Store();
}

// Serves both load and Store, with `stored` hiding where a value comes from. During load entries_
// is still empty, so a file missing from disk is dropped; in Store the list in memory can keep it.
// A missing or non-integer RecentCount gives an empty list.
std::vector<RecentSessionList::Entry> RecentSessionList::readStored(
    const std::function<std::optional<SettingValue>(std::string_view)>& stored) const {
    std::vector<Entry> entries;
    try {
        const auto countValue = stored("RecentCount");
        const auto* count = countValue ? std::get_if<std::int32_t>(&*countValue) : nullptr;
        if (count == nullptr) {
            return entries;
        }
        for (std::int32_t n = 0; n < *count; ++n) {
            const std::string suffix = std::to_string(n);
            const auto fileValue = stored("File" + suffix);
            const auto sessionValue = stored("Session" + suffix);
            if (!fileValue || !sessionValue) {
                break;  // the first missing value ends the reading; what was read stays
            }
            const std::string file = asString(*fileValue);
            const std::string session = asString(*sessionValue);
            std::error_code ec;
            const bool exists = !file.empty() && std::filesystem::is_regular_file(file, ec);
            if (ec && ec != std::errc::no_such_file_or_directory) {
                break;  // a name the file system rejects ends the reading
            }
            // A file that is gone is dropped, unless this list still shows it.
            if (exists || GetIndex(file) >= 0) {
                // A file listed twice ends up once, at its later place.
                if (auto it = findFile(entries, file); it != entries.end()) {
                    // Stored names A, B, a come out as B, a, with the session name of the later
                    // one.
                    entries.erase(it);
                }
                entries.push_back({file, session});
            }
        }
    } catch (const Error&) {
        // A value of another type ends the reading too.
    }
    return entries;
}

void RecentSessionList::load() {
    SettingsStore reg;
    if (!reg.ExistsKey(HKEY_LOCAL_MACHINE, kRecentKey)) {
        return;
    }
    entries_ = readStored([&](std::string_view name) -> std::optional<SettingValue> {
        try {
            return reg.GetSetting(HKEY_LOCAL_MACHINE, kRecentKey, name);
        } catch (const Error& e) {
            // Only a missing value turns into nullopt. Another error is rethrown and ends the
            // reading in readStored, which keeps the entries read so far.
            if (e.number == kErrRegistryNoValue) {
                return std::nullopt;
            }
            throw;
        }
    });
}

void RecentSessionList::Store() {
    std::vector<Entry> merged;
    try {
        SettingsStore().UpdateSettings(
            HKEY_LOCAL_MACHINE, kRecentKey, [&](const SettingsStore::StoredValue& stored) {
                // readStored consults entries_, which already holds the queued changes. These are
                // then replayed in the order they were made, so an Add followed by a Remove of the
                // same file ends without it.
                merged = readStored(stored);
                for (const Change& c : unstored_) {
                    c(merged);
                }
                // With 23 entries the first 3 go and positions 3 to 22 become 0 to 19. The size is
                // tested first because in a shorter list end() - kMaxStored would lie before
                // begin().
                if (merged.size() > static_cast<std::size_t>(kMaxStored)) {
                    merged.erase(merged.begin(), merged.end() - kMaxStored);  // the newest stay
                }
                std::vector<std::pair<std::string, SettingInput>> values;
                values.emplace_back("RecentCount", static_cast<std::int32_t>(merged.size()));
                for (std::size_t i = 0; i < merged.size(); ++i) {
                    values.emplace_back("File" + std::to_string(i), merged[i].fileName);
                    values.emplace_back("Session" + std::to_string(i), merged[i].sessionName);
                }
                return values;
            });
    } catch (const Error&) {
        // Storing is best effort: a missing key, a read-only or locked file keeps the changes
        // here for the next store.
        return;
    }
    // Reached only when UpdateSettings threw no Error, so a failed store keeps its changes queued.
    // entries_ takes over the trimmed list; while storing fails it can grow past kMaxStored.
    unstored_.clear();
    entries_ = std::move(merged);
}

// The closure runs before it is moved into the queue, since a moved-from std::function can no
// longer be relied on to hold its target.
void RecentSessionList::change(Change c) {
    c(entries_);
    unstored_.push_back(std::move(c));
    Store();
}

// Changes go by file name, the identity of an entry: the stored list may hold others in between.
void RecentSessionList::Add(std::string_view fileName, std::string_view sessionName) {
    // The closure owns copies of both strings because it may wait in unstored_ after the caller's
    // text is gone. Adding a to A, B, C gives B, C, a.
    change([file = std::string(fileName), session = std::string(sessionName)](auto& entries) {
        if (auto it = findFile(entries, file); it != entries.end()) {
            entries.erase(it);
        }
        entries.push_back({file, session});
    });
}

void RecentSessionList::Remove(std::int32_t index) {
    if (index == -1) {
        return;
    }
    const std::string file = entries_[checked(index, "RecentCollection.Remove")].fileName;
    change([file](auto& entries) {
        if (auto it = findFile(entries, file); it != entries.end()) {
            entries.erase(it);
        }
    });
}

void RecentSessionList::Remove(std::string_view fileName) {
    // An unknown name resolves to -1, which the index overload ignores without storing.
    Remove(GetIndex(fileName));
}

std::int32_t RecentSessionList::GetIndex(std::string_view fileName) const {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (equalsUpper(entries_[i].fileName, fileName)) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

std::size_t RecentSessionList::checked(std::int32_t index, const char* source) const {
    if (index < 0 || index >= Count()) {
        throw Error::Standard(errors::kSubscriptOutOfRange, source);
    }
    return static_cast<std::size_t>(index);
}

std::string RecentSessionList::ItemSessionName(std::int32_t index) const {
    return entries_[checked(index, "RecentCollection.ItemSessionName")].sessionName;
}

std::string RecentSessionList::ItemFileName(std::int32_t index) const {
    return entries_[checked(index, "RecentCollection.ItemFileName")].fileName;
}

void RecentSessionList::SetItemSessionName(std::int32_t index, std::string_view value) {
    const std::string file = entries_[checked(index, "RecentCollection.ItemSessionName")].fileName;
    // If another program has removed the entry from the stored list, the replay finds nothing to
    // rename and the entry leaves this list too.
    change([file, session = std::string(value)](auto& entries) {
        if (auto it = findFile(entries, file); it != entries.end()) {
            it->sessionName = session;
        }
    });
}

void RecentSessionList::SetItemFileName(std::int32_t index, std::string_view value) {
    const std::string file = entries_[checked(index, "RecentCollection.ItemFileName")].fileName;
    change([file, renamed = std::string(value)](auto& entries) {
        if (auto it = findFile(entries, file); it != entries.end()) {
            it->fileName = renamed;
        }
    });
}

RecentSessionList& recentSessions() {
    static RecentSessionList list;
    return list;
}

}  // namespace kestrune
