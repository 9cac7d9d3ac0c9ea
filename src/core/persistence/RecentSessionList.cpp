#include "core/persistence/RecentSessionList.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/Error.h"
#include "base/ErrorNumbers.h"
#include "core/persistence/SettingsStore.h"

namespace kestrune {

namespace {

// Upper case in Windows-1252: ASCII letters and the accented letters 0xE0..0xFE (not the
// division sign 0xF7) map 32 places down.
char upper1252(char c) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7)) {
        return static_cast<char>(u - 0x20);
    }
    return c;
}

bool equalsUpper(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return upper1252(x) == upper1252(y);
           });
}

std::string asString(const SettingValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) {
        return *s;
    }
    throw Error(kErrRegistryType, "UnKnown data type.", "RecentCollection.Load");
}

}  // namespace

RecentSessionList::RecentSessionList() {
    load();
}

RecentSessionList::~RecentSessionList() {
    Store();
}

void RecentSessionList::load() {
    SettingsStore reg;
    try {
        const auto countValue = reg.GetSetting(HKEY_LOCAL_MACHINE, kRecentKey, "RecentCount");
        const auto* count = std::get_if<std::int32_t>(&countValue);
        if (count == nullptr) {
            return;
        }
        for (std::int32_t n = 0; n < *count; ++n) {
            const std::string suffix = std::to_string(n);
            const std::string file =
                asString(reg.GetSetting(HKEY_LOCAL_MACHINE, kRecentKey, "File" + suffix));
            const std::string session =
                asString(reg.GetSetting(HKEY_LOCAL_MACHINE, kRecentKey, "Session" + suffix));
            std::error_code ec;
            const bool exists = !file.empty() && std::filesystem::is_regular_file(file, ec);
            if (ec && ec != std::errc::no_such_file_or_directory) {
                return;  // a name the file system rejects ends the loading
            }
            if (exists) {
                // Through Add, not push_back: a file listed twice ends up once, at its later place.
                auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
                    return equalsUpper(e.fileName, file);
                });
                if (it != entries_.end()) {
                    entries_.erase(it);
                }
                entries_.push_back({file, session});
            }
        }
    } catch (const Error&) {
        // The first failure ends the loading; what was read so far stays.
    }
}

void RecentSessionList::Store() const {
    const std::int32_t n = std::min(Count(), kMaxStored);
    const std::int32_t first = Count() - n;  // the newest entries, renumbered from 0
    std::vector<std::pair<std::string, SettingInput>> values;
    values.emplace_back("RecentCount", n);
    for (std::int32_t i = 0; i < n; ++i) {
        const Entry& e = entries_[static_cast<std::size_t>(first + i)];
        values.emplace_back("File" + std::to_string(i), e.fileName);
        values.emplace_back("Session" + std::to_string(i), e.sessionName);
    }
    try {
        SettingsStore().SetSettings(HKEY_LOCAL_MACHINE, kRecentKey, values);
    } catch (const Error&) {
        // Storing is best effort: a missing key or a read-only file loses only this write.
    }
}

void RecentSessionList::Add(std::string_view fileName, std::string_view sessionName) {
    if (const std::int32_t i = GetIndex(fileName); i >= 0) {
        entries_.erase(entries_.begin() + i);
    }
    entries_.push_back({std::string(fileName), std::string(sessionName)});
    Store();
}

void RecentSessionList::Remove(std::int32_t index) {
    if (index == -1) {
        return;
    }
    entries_.erase(entries_.begin() +
                   static_cast<std::ptrdiff_t>(checked(index, "RecentCollection.Remove")));
    Store();
}

void RecentSessionList::Remove(std::string_view fileName) {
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
    entries_[checked(index, "RecentCollection.ItemSessionName")].sessionName = value;
    Store();
}

void RecentSessionList::SetItemFileName(std::int32_t index, std::string_view value) {
    entries_[checked(index, "RecentCollection.ItemFileName")].fileName = value;
    Store();
}

RecentSessionList& recentSessions() {
    static RecentSessionList list;
    return list;
}

}  // namespace kestrune
