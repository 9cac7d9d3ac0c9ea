#include "core/persistence/SettingsStore.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>

#include "base/Error.h"
#include "base/text/Convert.h"

namespace kestrune {

namespace {

// Another process may hold the lock for a moment; wait for it rather than fail, but not for long:
// the program asks the store several times while its first window opens. The second counts from
// the last time the file changed, so a line of other writers that each hold the lock briefly (two
// programs saving at once) is waited out, while one that sits on it is not; the longer bound stops
// the wait even then.
constexpr auto kBusyWait = std::chrono::seconds(1);
constexpr auto kBusyWaitWhileOthersWrite = std::chrono::seconds(15);
constexpr int kBusyPollMs = 5;

// What changes when another connection commits: the file's size or time of last change.
std::pair<std::uintmax_t, std::filesystem::file_time_type> fileStamp(const std::string& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    const auto time = std::filesystem::last_write_time(file, ec);
    return {ec ? 0 : size, ec ? std::filesystem::file_time_type{} : time};
}

// Set once a wait ran out; cleared by the next call that is not kept waiting.
std::atomic<bool> g_lockedOut{false};
std::atomic<bool> g_warned{false};
std::mutex g_warningMutex;
std::function<void(const std::string&)> g_warningHandler;

void warnLocked(const std::string& file) {
    if (g_warned.exchange(true)) {
        return;
    }
    const std::string message =
        "The settings file " + file + " is locked by another program; settings are not stored.";
    std::lock_guard lock(g_warningMutex);
    if (g_warningHandler) {
        g_warningHandler(message);
    } else {
        std::fprintf(stderr, "kestrune: %s\n", message.c_str());
    }
}

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS keys(root INTEGER NOT NULL, path TEXT NOT NULL COLLATE NOCASE,"
    " PRIMARY KEY(root, path));"
    "CREATE TABLE IF NOT EXISTS vals(root INTEGER NOT NULL, path TEXT NOT NULL COLLATE NOCASE,"
    " name TEXT NOT NULL COLLATE NOCASE, type INTEGER NOT NULL, data BLOB NOT NULL,"
    " PRIMARY KEY(root, path, name));";

// Key paths compare as the registry compares them: case-insensitive, "\" between levels, no
// leading or trailing separator.
std::string normalizeKey(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '\\' && (out.empty() || out.back() == '\\')) {
            continue;
        }
        out.push_back(c);
    }
    while (!out.empty() && out.back() == '\\') {
        out.pop_back();
    }
    return out;
}

class Database {
public:
    // Opens (creating when asked) the settings file. Returns an empty database on failure.
    explicit Database(bool create) {
        std::error_code ec;
        if (create) {
            std::filesystem::create_directories(settingsFolder(), ec);
        }
        file_ = settingsFile().string();
        const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
        if (sqlite3_open_v2(file_.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            close();
            return;
        }
        sqlite3_busy_handler(db_, &Database::onBusy, this);
        if (sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
            close();
        }
    }
    ~Database() {
        if (!keptWaiting_) {
            g_lockedOut = false;
        }
        close();
    }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool ok() const { return db_ != nullptr; }
    sqlite3* get() const { return db_; }

    bool exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == 0; }

private:
    // SQLite asks this while the file is locked; nonzero means try again.
    static int onBusy(void* self, int attempts) {
        auto& db = *static_cast<Database*>(self);
        db.keptWaiting_ = true;
        if (g_lockedOut) {
            return 0;
        }
        const auto now = std::chrono::steady_clock::now();
        const auto stamp = fileStamp(db.file_);
        if (attempts == 0) {
            db.waitStart_ = db.firstWait_ = now;
            db.stamp_ = stamp;
        } else if (stamp != db.stamp_) {
            db.waitStart_ = now;  // someone else's write went through: the lock is moving
            db.stamp_ = stamp;
        }
        if (now - db.waitStart_ >= kBusyWait || now - db.firstWait_ >= kBusyWaitWhileOthersWrite) {
            g_lockedOut = true;
            warnLocked(db.file_);
            return 0;
        }
        sqlite3_sleep(kBusyPollMs);
        return 1;
    }

    void close() {
        if (db_ != nullptr) {
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }
    sqlite3* db_ = nullptr;
    std::string file_;
    bool keptWaiting_ = false;
    std::chrono::steady_clock::time_point waitStart_;
    std::chrono::steady_clock::time_point firstWait_;
    std::pair<std::uintmax_t, std::filesystem::file_time_type> stamp_;
};

class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
            stmt_ = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    void bind(int i, std::int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
    void bind(int i, std::string_view v) {
        sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    void bindBlob(int i, const std::string& v) {
        sqlite3_bind_blob(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    int step() { return sqlite3_step(stmt_); }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

bool keyExists(sqlite3* db, std::int32_t root, const std::string& key) {
    if (key.empty()) {
        return true;  // the root itself
    }
    Statement st(db, "SELECT 1 FROM keys WHERE root = ?1 AND path = ?2");
    if (!st.ok()) {
        return false;
    }
    st.bind(1, root);
    st.bind(2, key);
    return st.step() == SQLITE_ROW;
}

[[noreturn]] void raiseNoKey(std::string_view key, const char* source) {
    throw Error(kErrRegistryNoKey, "Non Existing Registry key: " + std::string(key), source);
}

[[noreturn]] void raiseType(const char* source) {
    throw Error(kErrRegistryType, "UnKnown data type.", source);
}

// The stored form of a value: the registry type and its bytes (a string's bytes plus a zero byte;
// a number as 4 little-endian bytes). Throws the type error for anything else.
std::pair<std::int32_t, std::string> encode(const SettingInput& value, const char* source) {
    auto dword = [](std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        std::string bytes(4, '\0');
        for (int i = 0; i < 4; ++i) {
            bytes[static_cast<std::size_t>(i)] = static_cast<char>((u >> (8 * i)) & 0xFF);
        }
        return std::pair<std::int32_t, std::string>{REG_DWORD, bytes};
    };
    if (const auto* s = std::get_if<std::string>(&value)) {
        return {REG_SZ, *s + '\0'};
    }
    if (const auto* i8 = std::get_if<std::int8_t>(&value)) {
        return dword(*i8);
    }
    if (const auto* i16 = std::get_if<std::int16_t>(&value)) {
        return dword(*i16);
    }
    if (const auto* i32 = std::get_if<std::int32_t>(&value)) {
        return dword(*i32);
    }
    raiseType(source);
}

bool writeValue(sqlite3* db, std::int32_t root, const std::string& key, std::string_view name,
                const std::pair<std::int32_t, std::string>& stored) {
    Statement st(db,
                 "INSERT INTO vals(root, path, name, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
                 " ON CONFLICT(root, path, name) DO UPDATE SET type = excluded.type,"
                 " data = excluded.data");
    if (!st.ok()) {
        return false;
    }
    st.bind(1, root);
    st.bind(2, key);
    st.bind(3, name);
    st.bind(4, stored.first);
    st.bindBlob(5, stored.second);
    return st.step() == SQLITE_DONE;
}

std::string quotedIfBlank(std::string_view program) {
    if (program.find(' ') == std::string_view::npos) {
        return std::string(program);
    }
    return '"' + std::string(program) + '"';
}

}  // namespace

std::filesystem::path settingsFolder() {
    if (const char* dir = std::getenv("KESTRUNE_CONFIG_DIR"); dir != nullptr && *dir != '\0') {
        return dir;
    }
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0') {
        return std::filesystem::path(xdg) / "kestrune";
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home != nullptr ? home : ".") / ".config" / "kestrune";
}

std::filesystem::path settingsFile() {
    return settingsFolder() / "settings.sqlite";
}

bool SettingsStore::ExistsKey(std::int32_t root, std::string_view keyName) const {
    Database db(false);
    return db.ok() && keyExists(db.get(), root, normalizeKey(keyName));
}

namespace {

// The stored value, nullopt when there is none; the type error for a type no caller reads.
std::optional<SettingValue> readValue(sqlite3* db, std::int32_t root, const std::string& key,
                                      std::string_view keyName, std::string_view valueName,
                                      const char* source) {
    Statement st(db, "SELECT type, data FROM vals WHERE root = ?1 AND path = ?2 AND name = ?3");
    if (!st.ok()) {
        raiseNoKey(keyName, source);
    }
    st.bind(1, root);
    st.bind(2, key);
    st.bind(3, valueName);
    if (st.step() != SQLITE_ROW) {
        return std::nullopt;
    }
    const auto type = sqlite3_column_int(st.get(), 0);
    const auto* data = static_cast<const char*>(sqlite3_column_blob(st.get(), 1));
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(st.get(), 1));
    std::string bytes(data != nullptr ? data : "", data != nullptr ? size : 0);
    if (type == REG_SZ) {
        // Only the terminating zero goes; data written without one keeps its last character.
        if (!bytes.empty() && bytes.back() == '\0') {
            bytes.pop_back();
        }
        // Texts are stored as UTF-8; earlier versions stored Windows-1252, which (beyond
        // ASCII) is almost never valid UTF-8, so a value that is not is read in that code page.
        if (!text::IsUtf8(bytes)) {
            return text::Windows1252ToUtf8(bytes);
        }
        return bytes;
    }
    if (type == REG_DWORD && bytes.size() == 4) {
        std::uint32_t u = 0;
        for (int i = 3; i >= 0; --i) {
            u = (u << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
        }
        return static_cast<std::int32_t>(u);
    }
    raiseType(source);
}

}  // namespace

SettingValue SettingsStore::GetSetting(std::int32_t root, std::string_view keyName,
                                       std::string_view valueName) const {
    constexpr const char* source = "RegistryHandler.GetSetting";
    const std::string key = normalizeKey(keyName);
    Database db(false);
    if (!db.ok() || !keyExists(db.get(), root, key)) {
        raiseNoKey(keyName, source);
    }
    std::optional<SettingValue> value = readValue(db.get(), root, key, keyName, valueName, source);
    if (!value) {
        throw Error(kErrRegistryNoValue, "Non Existing Registry Value: " + std::string(valueName),
                    source);
    }
    return std::move(*value);
}

void SettingsStore::SetSetting(std::int32_t root, std::string_view keyName,
                               std::string_view valueName, const SettingInput& value) const {
    SetSettings(root, keyName, {{std::string(valueName), value}});
}

void SettingsStore::SetSettings(
    std::int32_t root, std::string_view keyName,
    const std::vector<std::pair<std::string, SettingInput>>& values) const {
    constexpr const char* source = "RegistryHandler.SetSetting";
    std::vector<std::pair<std::int32_t, std::string>> stored;
    stored.reserve(values.size());
    for (const auto& [name, value] : values) {
        stored.push_back(encode(value, source));  // a refused type writes nothing
    }
    const std::string key = normalizeKey(keyName);
    Database db(false);
    if (!db.ok() || !db.exec("BEGIN IMMEDIATE")) {
        raiseNoKey(keyName, source);
    }
    bool ok = keyExists(db.get(), root, key);
    for (std::size_t i = 0; ok && i < values.size(); ++i) {
        ok = writeValue(db.get(), root, key, values[i].first, stored[i]);
    }
    if (!ok || !db.exec("COMMIT")) {
        db.exec("ROLLBACK");
        raiseNoKey(keyName, source);
    }
}

void SettingsStore::UpdateSettings(
    std::int32_t root, std::string_view keyName,
    const std::function<std::vector<std::pair<std::string, SettingInput>>(const StoredValue&)>&
        update) const {
    constexpr const char* source = "RegistryHandler.SetSetting";
    const std::string key = normalizeKey(keyName);
    Database db(false);
    // BEGIN IMMEDIATE takes the write lock before the first read, so nothing changes between
    // what `update` reads and what it writes.
    if (!db.ok() || !db.exec("BEGIN IMMEDIATE")) {
        raiseNoKey(keyName, source);
    }
    bool ok = keyExists(db.get(), root, key);
    std::vector<std::pair<std::string, SettingInput>> values;
    try {
        if (ok) {
            values = update([&](std::string_view valueName) {
                return readValue(db.get(), root, key, keyName, valueName, source);
            });
        }
        std::vector<std::pair<std::int32_t, std::string>> stored;
        stored.reserve(values.size());
        for (const auto& [name, value] : values) {
            stored.push_back(encode(value, source));
        }
        for (std::size_t i = 0; ok && i < values.size(); ++i) {
            ok = writeValue(db.get(), root, key, values[i].first, stored[i]);
        }
    } catch (...) {
        db.exec("ROLLBACK");
        throw;
    }
    if (!ok || !db.exec("COMMIT")) {
        db.exec("ROLLBACK");
        raiseNoKey(keyName, source);
    }
}

void SetSettingsWarningHandler(std::function<void(const std::string& message)> handler) {
    std::lock_guard lock(g_warningMutex);
    g_warningHandler = std::move(handler);
}

void SettingsStore::CreateKey(std::int32_t root, std::string_view keyName) const {
    const std::string key = normalizeKey(keyName);
    Database db(true);
    bool ok = db.ok() && db.exec("BEGIN IMMEDIATE");
    // Every level above the key is created too, as the registry does.
    for (std::size_t pos = 0; ok && !key.empty(); ++pos) {
        pos = key.find('\\', pos);
        const std::string level = key.substr(0, pos);
        Statement st(db.get(), "INSERT OR IGNORE INTO keys(root, path) VALUES(?1, ?2)");
        ok = st.ok();
        if (ok) {
            st.bind(1, root);
            st.bind(2, level);
            ok = st.step() == SQLITE_DONE;
        }
        if (pos == std::string::npos) {
            break;
        }
    }
    if (ok) {
        ok = db.exec("COMMIT");
    }
    if (!ok) {
        if (db.ok()) {
            db.exec("ROLLBACK");
        }
        throw Error(kErrRegistryCreateKey, "Couldn't create key: " + std::string(keyName),
                    "RegistryHandler.CreateKey");
    }
}

void PrepareRegistry() {
    SettingsStore reg;
    reg.CreateKey(HKEY_LOCAL_MACHINE, kSettingsKey);
    reg.CreateKey(HKEY_LOCAL_MACHINE, kRecentKey);
    if (!reg.ExistsKey(HKEY_CLASSES_ROOT, ".krs")) {
        // The desktop's plain-text editor stands in for the system's NOTEPAD.EXE: xdg-open hands
        // the file to whatever the user has chosen for text.
        RegisterScriptFileType("xdg-open");
    }
}

void RegisterScriptFileType(std::string_view program) {
    const std::string editor = quotedIfBlank(program);
    SettingsStore reg;
    reg.CreateKey(HKEY_CLASSES_ROOT, ".krs");
    reg.SetSetting(HKEY_CLASSES_ROOT, ".krs", "", std::string("krsfile"));
    reg.CreateKey(HKEY_CLASSES_ROOT, "krsfile\\DefaultIcon");
    reg.SetSetting(HKEY_CLASSES_ROOT, "krsfile", "", std::string("Kestrune Script"));
    reg.SetSetting(HKEY_CLASSES_ROOT, "krsfile", "EditFlags", std::int32_t{0});
    reg.SetSetting(HKEY_CLASSES_ROOT, "krsfile\\DefaultIcon", "", editor + ",0");
    reg.CreateKey(HKEY_CLASSES_ROOT, "krsfile\\Shell\\Open\\Command");
    reg.SetSetting(HKEY_CLASSES_ROOT, "krsfile\\Shell\\Open\\Command", "", editor + " %1");
}

std::optional<std::string> AssociatedOpenCommand(std::string_view extension) {
    SettingsStore reg;
    try {
        const auto cls = reg.GetSetting(HKEY_CLASSES_ROOT, extension, "");
        const auto* name = std::get_if<std::string>(&cls);
        if (name == nullptr || name->empty()) {
            return std::nullopt;
        }
        const auto cmd = reg.GetSetting(HKEY_CLASSES_ROOT, *name + "\\Shell\\Open\\Command", "");
        const auto* text = std::get_if<std::string>(&cmd);
        if (text == nullptr || text->empty()) {
            return std::nullopt;
        }
        return *text;
    } catch (const Error&) {
        return std::nullopt;
    }
}

}  // namespace kestrune
