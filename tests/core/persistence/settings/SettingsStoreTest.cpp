#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "SettingsFixture.h"
#include "base/Error.h"
#include "core/persistence/SettingsStore.h"

namespace kestrune {
namespace {

class RegistryTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        reg.CreateKey(HKEY_LOCAL_MACHINE, kSettingsKey);
    }

    // Runs one statement on the settings file directly, as another program would.
    std::string raw(const std::string& sql) {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(settingsFile().c_str(), &db), SQLITE_OK);
        std::string out;
        sqlite3_exec(
            db, sql.c_str(),
            [](void* o, int n, char** vals, char**) {
                for (int i = 0; i < n; ++i) {
                    *static_cast<std::string*>(o) += (vals[i] ? vals[i] : "NULL");
                    *static_cast<std::string*>(o) += i + 1 < n ? "|" : ";";
                }
                return 0;
            },
            &out, nullptr);
        sqlite3_close(db);
        return out;
    }

    template <typename F>
    Error errorOf(F&& f) {
        try {
            f();
        } catch (const Error& e) {
            return e;
        }
        ADD_FAILURE() << "no error raised";
        return Error(0, "");
    }

    SettingsStore reg;
};

TEST_F(RegistryTest, ValuesReadBackAsWritten) {
    const std::vector<std::pair<SettingInput, SettingValue>> cases = {
        {std::string("Kestrune"), std::string("Kestrune")},
        {std::string(""), std::string("")},
        {std::string("\u00A3 5 \u00E9t\u00E9 \u2603"),
         std::string("\u00A3 5 \u00E9t\u00E9 \u2603")},
        {std::int32_t{-1}, std::int32_t{-1}},
        {std::int32_t{40000}, std::int32_t{40000}},
        {std::int32_t{-1200}, std::int32_t{-1200}},
        {std::int16_t{-7}, std::int32_t{-7}},
        {std::int8_t{100}, std::int32_t{100}},
        // What earlier versions stored, Windows-1252 bytes, reads as its characters.
        {std::string("\xA3 5 \xE9t\xE9 \x80"), std::string("\u00A3 5 \u00E9t\u00E9 \u20AC")},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string name = "v" + std::to_string(i);
        reg.SetSetting(HKEY_LOCAL_MACHINE, kSettingsKey, name, cases[i].first);
        EXPECT_EQ(reg.GetSetting(HKEY_LOCAL_MACHINE, kSettingsKey, name), cases[i].second) << i;
    }
    // Stored forms: a string with its zero byte, a number as 4 little-endian bytes.
    EXPECT_EQ(raw("SELECT type, hex(data) FROM vals WHERE name IN ('v1','v3','v4') ORDER BY name"),
              "1|00;4|FFFFFFFF;4|409C0000;");
}

TEST_F(RegistryTest, OverwritingChangesTypeAndNamesIgnoreCase) {
    reg.SetSetting(HKEY_LOCAL_MACHINE, kSettingsKey, "MainLeft", std::int32_t{5});
    reg.SetSetting(HKEY_LOCAL_MACHINE, "software\\KESTRUNE\\settings", "mainleft",
                   std::string("x"));
    EXPECT_EQ(reg.GetSetting(HKEY_LOCAL_MACHINE, kSettingsKey, "MAINLEFT"), SettingValue("x"));
    EXPECT_EQ(raw("SELECT count(*) FROM vals"), "1;");
}

TEST_F(RegistryTest, UnstorableKindsRaiseTypeErrorAndWriteNothing) {
    for (const SettingInput& v : {SettingInput(true), SettingInput(1.5), SettingInput()}) {
        const Error e = errorOf([&] { reg.SetSetting(HKEY_LOCAL_MACHINE, kSettingsKey, "b", v); });
        EXPECT_EQ(e.number, kErrRegistryType);
        EXPECT_EQ(e.description, "UnKnown data type.");
        EXPECT_EQ(e.source, "RegistryHandler.SetSetting");
    }
    EXPECT_EQ(raw("SELECT count(*) FROM vals"), "0;");
}

TEST_F(RegistryTest, OtherStoredTypesRaiseTypeError) {
    // An expandable string (2) and raw bytes (3), as another writer of the file could leave them.
    raw("INSERT INTO vals VALUES(" + std::to_string(HKEY_LOCAL_MACHINE) +
        ", 'Software\\Kestrune\\Settings', 'exp', 2, x'2500'),(" +
        std::to_string(HKEY_LOCAL_MACHINE) + ", 'Software\\Kestrune\\Settings', 'bin', 3, x'01')");
    for (const char* name : {"exp", "bin"}) {
        const Error e = errorOf([&] { reg.GetSetting(HKEY_LOCAL_MACHINE, kSettingsKey, name); });
        EXPECT_EQ(e.number, kErrRegistryType) << name;
        EXPECT_EQ(e.source, "RegistryHandler.GetSetting");
    }
}

TEST_F(RegistryTest, MissingKeyAndMissingValueErrors) {
    Error e = errorOf([&] { reg.GetSetting(HKEY_LOCAL_MACHINE, "Software\\Nope", "x"); });
    EXPECT_EQ(e.number, kErrRegistryNoKey);
    EXPECT_EQ(e.description, "Non Existing Registry key: Software\\Nope");
    EXPECT_EQ(e.source, "RegistryHandler.GetSetting");

    e = errorOf([&] { reg.GetSetting(HKEY_LOCAL_MACHINE, kSettingsKey, "MainTop"); });
    EXPECT_EQ(e.number, kErrRegistryNoValue);
    EXPECT_EQ(e.description, "Non Existing Registry Value: MainTop");

    e = errorOf(
        [&] { reg.SetSetting(HKEY_LOCAL_MACHINE, "Software\\Nope", "x", std::int32_t{1}); });
    EXPECT_EQ(e.number, kErrRegistryNoKey);
    EXPECT_EQ(e.source, "RegistryHandler.SetSetting");
    // The same key under another root is another key.
    EXPECT_FALSE(reg.ExistsKey(HKEY_CLASSES_ROOT, kSettingsKey));
}

TEST_F(RegistryTest, CreateKeyMakesEveryLevelAndFailsWhereNoFileCanBe) {
    reg.CreateKey(HKEY_CLASSES_ROOT, "a\\b\\c");
    for (const char* key : {"a", "A\\B", "a\\b\\c"}) {
        EXPECT_TRUE(reg.ExistsKey(HKEY_CLASSES_ROOT, key)) << key;
    }
    EXPECT_FALSE(reg.ExistsKey(HKEY_CLASSES_ROOT, "a\\b\\c\\d"));

    const auto blocker = dir / "plain-file";
    std::ofstream(blocker) << "x";
    ::setenv("KESTRUNE_CONFIG_DIR", (blocker / "sub").c_str(), 1);
    const Error e = errorOf([&] { reg.CreateKey(HKEY_LOCAL_MACHINE, "Software\\K"); });
    EXPECT_EQ(e.number, kErrRegistryCreateKey);
    EXPECT_EQ(e.description, "Couldn't create key: Software\\K");
    EXPECT_EQ(e.source, "RegistryHandler.CreateKey");
    EXPECT_FALSE(reg.ExistsKey(HKEY_LOCAL_MACHINE, "Software\\K"));
}

TEST_F(RegistryTest, ScriptFileTypeRegistrationQuotesBlanksAndIsKeptByPrepare) {
    RegisterScriptFileType("/opt/my editor/edit");
    EXPECT_EQ(reg.GetSetting(HKEY_CLASSES_ROOT, ".krs", ""), SettingValue("krsfile"));
    EXPECT_EQ(reg.GetSetting(HKEY_CLASSES_ROOT, "krsfile", ""), SettingValue("Kestrune Script"));
    EXPECT_EQ(reg.GetSetting(HKEY_CLASSES_ROOT, "krsfile", "EditFlags"), SettingValue(0));
    EXPECT_EQ(reg.GetSetting(HKEY_CLASSES_ROOT, "krsfile\\DefaultIcon", ""),
              SettingValue("\"/opt/my editor/edit\",0"));
    EXPECT_EQ(AssociatedOpenCommand(".krs"), "\"/opt/my editor/edit\" %1");

    PrepareRegistry();
    EXPECT_TRUE(reg.ExistsKey(HKEY_LOCAL_MACHINE, kRecentKey));
    EXPECT_EQ(AssociatedOpenCommand(".krs"), "\"/opt/my editor/edit\" %1");
}

TEST_F(RegistryTest, PrepareOnFreshStoreRegistersAnEditor) {
    EXPECT_EQ(AssociatedOpenCommand(".krs"), std::nullopt);
    PrepareRegistry();
    EXPECT_EQ(AssociatedOpenCommand(".krs"), "xdg-open %1");
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int kWrites = 150;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    const std::string who = child == 0 ? "child" : "parent";
    auto writeAll = [&] {
        for (int i = 0; i < kWrites; ++i) {
            SettingsStore().SetSettings(
                HKEY_LOCAL_MACHINE, kSettingsKey,
                {{who + std::to_string(i), std::int32_t{i}}, {who + "Last", std::int32_t{i}}});
        }
    };
    if (child == 0) {
        try {
            writeAll();
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    writeAll();
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(raw("PRAGMA integrity_check"), "ok;");
    EXPECT_EQ(raw("SELECT count(*) FROM vals"), std::to_string(2 * kWrites + 2) + ";");
    EXPECT_EQ(reg.GetSetting(HKEY_LOCAL_MACHINE, kSettingsKey, "childLast"),
              SettingValue(kWrites - 1));
}

}  // namespace
}  // namespace kestrune
