#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/persistence/SettingsStore.h"

namespace kestrune {

// The recently used session files with the session names last seen for them. Position 0 holds
// the entry added longest ago; Add appends, so the newest entry is last. File names are the
// identity of an entry and compare without regard to letter case.
//
// The list loads itself from the settings store when it is created and stores every change at
// once (and once more when it is destroyed), so a crash loses nothing. Several programs may share
// one store: a change is made to the list as stored, inside one transaction, and the list then
// holds the result, so what another program stored meanwhile stays. A change the store cannot
// take (a locked file) is kept here and made with the next store that succeeds. Its errors carry
// sources named "RecentCollection.<member>", as they always have.
class RecentSessionList {
public:
    // At most this many entries are stored: the newest ones.
    static constexpr std::int32_t kMaxStored = 20;

    RecentSessionList();
    ~RecentSessionList();
    RecentSessionList(const RecentSessionList&) = delete;
    RecentSessionList& operator=(const RecentSessionList&) = delete;

    void Add(std::string_view fileName, std::string_view sessionName);
    // Indexes resolve through GetIndex; one that resolves to -1 changes nothing.
    void Remove(std::int32_t index);
    void Remove(std::string_view fileName);

    // Raise "Subscript out of range" (9) for a position outside 0..Count-1.
    std::string ItemSessionName(std::int32_t index) const;
    std::string ItemFileName(std::int32_t index) const;
    void SetItemSessionName(std::int32_t index, std::string_view value);
    void SetItemFileName(std::int32_t index, std::string_view value);

    std::int32_t GetIndex(std::int32_t index) const { return index; }
    // Position of the first entry whose file name equals `fileName` in upper case; -1 if none.
    std::int32_t GetIndex(std::string_view fileName) const;
    std::int32_t Count() const { return static_cast<std::int32_t>(entries_.size()); }

    // Makes the changes not yet stored to the stored list and writes its newest kMaxStored
    // entries; an error leaves them waiting, silently.
    void Store();

private:
    struct Entry {
        std::string fileName;
        std::string sessionName;
    };
    using Change = std::function<void(std::vector<Entry>&)>;
    // The stored entries, read by the loading rules; an entry whose file is gone is kept only
    // when it is in this list too.
    std::vector<Entry> readStored(
        const std::function<std::optional<SettingValue>(std::string_view)>& stored) const;
    void load();
    // Makes the change here and, through Store, to the stored list.
    void change(Change change);
    std::size_t checked(std::int32_t index, const char* source) const;

    std::vector<Entry> entries_;
    std::vector<Change> unstored_;
};

// The process's one recent list, created (and loaded) on first use, stored at process end.
RecentSessionList& recentSessions();

}  // namespace kestrune
