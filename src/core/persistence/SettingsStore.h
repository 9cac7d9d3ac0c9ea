#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace kestrune {

// The settings store plays the role the Windows registry had: a tree of keys under a few roots,
// each key holding named values of two types. It lives in one SQLite file per user, so settings
// follow the user rather than the machine, and every call runs in its own transaction so two
// Kestrune processes at once never corrupt or half-write it.
//
// A call waits at most a second for another process's lock on the file. When that wait runs out,
// the program goes on without the store: that call fails as if the key were missing, later calls
// do not wait again until one gets through, and the warning handler hears of it once.

// Root handles keep the numbers of the platform's predefined keys, as stored callers pass them.
inline constexpr std::int32_t HKEY_CLASSES_ROOT = static_cast<std::int32_t>(0x80000000u);
inline constexpr std::int32_t HKEY_LOCAL_MACHINE = static_cast<std::int32_t>(0x80000002u);

inline constexpr std::int32_t REG_SZ = 1;
inline constexpr std::int32_t REG_DWORD = 4;

inline constexpr std::int32_t kErrRegistryNoKey = static_cast<std::int32_t>(0x80040001u);
inline constexpr std::int32_t kErrRegistryNoValue = static_cast<std::int32_t>(0x80040002u);
inline constexpr std::int32_t kErrRegistryType = static_cast<std::int32_t>(0x80040003u);
inline constexpr std::int32_t kErrRegistryCreateKey = static_cast<std::int32_t>(0x80040004u);

inline constexpr std::string_view kSettingsKey = "Software\\Kestrune\\Settings";
inline constexpr std::string_view kRecentKey = "Software\\Kestrune\\Recent";

// What a caller may hand to SetSetting: the kinds of the program's variant that reach the store.
// Only the integers and the string are storable; the others are refused with the type error.
using SettingInput = std::variant<std::monostate, bool, std::int8_t, std::int16_t, std::int32_t,
                                  double, std::string>;
// What GetSetting returns: a string for type 1, a number for type 4.
using SettingValue = std::variant<std::string, std::int32_t>;

// The folder of the settings file: KESTRUNE_CONFIG_DIR when set, else $XDG_CONFIG_HOME/kestrune,
// else ~/.config/kestrune.
std::filesystem::path settingsFolder();
std::filesystem::path settingsFile();

// Its errors carry the sources "RegistryHandler.GetSetting", "RegistryHandler.SetSetting" and
// "RegistryHandler.CreateKey", as they always have.
class SettingsStore {
public:
    bool ExistsKey(std::int32_t root, std::string_view keyName) const;
    SettingValue GetSetting(std::int32_t root, std::string_view keyName,
                            std::string_view valueName) const;
    void SetSetting(std::int32_t root, std::string_view keyName, std::string_view valueName,
                    const SettingInput& value) const;
    // Writes several values of one key in one transaction: all or nothing. The recent list uses it
    // so another process never reads a half-written list.
    void SetSettings(std::int32_t root, std::string_view keyName,
                     const std::vector<std::pair<std::string, SettingInput>>& values) const;
    void CreateKey(std::int32_t root, std::string_view keyName) const;

    // Reads a key's values and writes what `update` makes of them in one transaction, so a
    // change another process stores in between is neither lost nor overwritten. `update` is
    // given a reader that returns a stored value, or nullopt when there is none.
    using StoredValue = std::function<std::optional<SettingValue>(std::string_view valueName)>;
    void UpdateSettings(std::int32_t root, std::string_view keyName,
                        const std::function<std::vector<std::pair<std::string, SettingInput>>(
                            const StoredValue& stored)>& update) const;
};

// Where the one warning about a locked settings file goes (the message names the file); by
// default to standard error. An empty handler restores that.
void SetSettingsWarningHandler(std::function<void(const std::string& message)> handler);

// Creates the settings and recent keys and registers the script file type when it is missing.
void PrepareRegistry();
// Registers ".krs" to open in the editor `program` (quoted when it contains a blank).
void RegisterScriptFileType(std::string_view program);

// The command line registered to open files of the given extension (".krs"), as stored: the
// program, possibly quoted, followed by " %1". Empty when nothing is registered. The shell
// service asks this before opening a script file.
std::optional<std::string> AssociatedOpenCommand(std::string_view extension);

}  // namespace kestrune
