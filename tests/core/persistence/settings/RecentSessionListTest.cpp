#include <sqlite3.h>

#include <gtest/gtest.h>

#include "SettingsFixture.h"
#include "base/Error.h"
#include "core/persistence/RecentSessionList.h"
#include "core/persistence/SettingsStore.h"

namespace kestrune {
namespace {

class RecentTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        PrepareRegistry();
    }
    std::int32_t storedCount() {
        return std::get<std::int32_t>(
            reg.GetSetting(HKEY_LOCAL_MACHINE, kRecentKey, "RecentCount"));
    }
    std::string stored(const std::string& name) {
        return std::get<std::string>(reg.GetSetting(HKEY_LOCAL_MACHINE, kRecentKey, name));
    }
    SettingsStore reg;
};

std::vector<std::string> files(const RecentSessionList& list) {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        out.push_back(list.ItemFileName(i) + "=" + list.ItemSessionName(i));
    }
    return out;
}

TEST_F(RecentTest, AddingAKnownFileInOtherCaseMovesItToTheEnd) {
    RecentSessionList list;
    list.Add("/games/A.XML", "old");
    list.Add("/games/b.xml", "b");
    list.Add("/Games/a.xml", "new");
    EXPECT_EQ(files(list), (std::vector<std::string>{"/games/b.xml=b", "/Games/a.xml=new"}));
    EXPECT_EQ(list.GetIndex("/GAMES/B.XML"), 0);
    EXPECT_EQ(list.GetIndex("/games/c.xml"), -1);
}

TEST_F(RecentTest, EveryChangeIsStoredAtOnce) {
    const std::string a = touch("a.xml");
    const std::string b = touch("b.xml");
    RecentSessionList list;
    list.Add(a, "A");
    EXPECT_EQ(storedCount(), 1);
    list.Add(b, "B");
    list.SetItemSessionName(0, "A2");
    EXPECT_EQ(stored("File1"), b);
    EXPECT_EQ(stored("Session0"), "A2");
    list.Remove(a);
    EXPECT_EQ(storedCount(), 1);
    EXPECT_EQ(stored("File0"), b);
    list.Remove(-1);  // resolves to nothing: no change
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(RecentTest, LoadingSkipsDeletedFilesAndRenumbersOnStore) {
    const std::string a = touch("a.xml");
    const std::string c = touch("c.xml");
    reg.SetSettings(HKEY_LOCAL_MACHINE, kRecentKey,
                    {{"RecentCount", std::int32_t{4}},
                     {"File0", a},
                     {"Session0", std::string("A")},
                     {"File1", (dir / "gone.xml").string()},
                     {"Session1", std::string("G")},
                     {"File2", c},
                     {"Session2", std::string("C")},
                     {"File3", a},
                     {"Session3", std::string("A again")}});
    {
        RecentSessionList list;
        // The file listed twice ends up once, at its later place.
        EXPECT_EQ(files(list), (std::vector<std::string>{c + "=C", a + "=A again"}));
    }
    EXPECT_EQ(storedCount(), 2);
    EXPECT_EQ(stored("File0"), c);
    EXPECT_EQ(stored("File1"), a);
}

TEST_F(RecentTest, LoadingStopsAtTheFirstMissingValue) {
    const std::string a = touch("a.xml");
    reg.SetSettings(HKEY_LOCAL_MACHINE, kRecentKey,
                    {{"RecentCount", std::int32_t{3}},
                     {"File0", a},
                     {"Session0", std::string("A")},
                     {"File1", touch("b.xml")}});
    RecentSessionList list;
    EXPECT_EQ(files(list), (std::vector<std::string>{a + "=A"}));
}

TEST_F(RecentTest, NoStoredCountStartsEmpty) {
    RecentSessionList list;
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(RecentTest, MoreThanTwentyEntriesKeepsTheTwentyNewest) {
    std::vector<std::string> paths;
    {
        RecentSessionList list;
        for (int i = 0; i < 25; ++i) {
            paths.push_back(touch("s" + std::to_string(i) + ".xml"));
            list.Add(paths.back(), "S" + std::to_string(i));
        }
    }
    EXPECT_EQ(storedCount(), 20);
    EXPECT_EQ(stored("File0"), paths[5]);
    EXPECT_EQ(stored("Session19"), "S24");
    RecentSessionList reloaded;
    EXPECT_EQ(reloaded.Count(), 20);
    EXPECT_EQ(reloaded.ItemFileName(19), paths[24]);
}

// Two programs on one config folder: each list changes the stored one, never writes its own
// copy over it.
TEST_F(RecentTest, TwoListsOnOneStoreKeepEachOthersChanges) {
    const std::string a = touch("a.xml");
    const std::string b = touch("b.xml");
    const std::string c = touch("c.xml");
    {
        RecentSessionList first;
        RecentSessionList second;  // both read the same empty list
        first.Add(a, "A");
        second.Add(b, "B");
        EXPECT_EQ(files(second), (std::vector<std::string>{a + "=A", b + "=B"}));
        second.Remove(a);
        first.Add(c, "C");  // first still shows a, yet it stays removed
        EXPECT_EQ(files(first), (std::vector<std::string>{b + "=B", c + "=C"}));
        second.SetItemSessionName(0, "B2");
    }  // both store once more on the way out
    RecentSessionList later;
    EXPECT_EQ(files(later), (std::vector<std::string>{b + "=B2", c + "=C"}));
    EXPECT_EQ(storedCount(), 2);
}

// Another program holds the settings file locked: the list works in memory, the store waits
// once and warns once, naming the file, and what could not be stored is stored once it can be.
TEST_F(RecentTest, ALockedStoreWarnsOnceAndStoresTheChangesLater) {
    const std::string a = touch("a.xml");
    const std::string b = touch("b.xml");
    const std::string c = touch("c.xml");
    std::vector<std::string> warnings;
    SetSettingsWarningHandler([&](const std::string& m) { warnings.push_back(m); });
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(settingsFile().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        RecentSessionList list;
        list.Add(a, "A");
        list.Add(b, "B");
        EXPECT_EQ(files(list), (std::vector<std::string>{a + "=A", b + "=B"}));
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(settingsFile().string()), std::string::npos) << warnings[0];

        ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        list.Add(c, "C");
        EXPECT_EQ(storedCount(), 3);
        EXPECT_EQ(stored("File0"), a);
        EXPECT_EQ(stored("File2"), c);
    }
    sqlite3_close(other);
    SetSettingsWarningHandler(nullptr);
    EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(RecentTest, PositionsOutsideTheListRaise) {
    RecentSessionList list;
    list.Add("/x.xml", "x");
    for (std::int32_t bad : {-2, 1}) {
        try {
            (void)list.ItemFileName(bad);
            ADD_FAILURE() << bad;
        } catch (const Error& e) {
            EXPECT_EQ(e.number, 9);
        }
    }
}

}  // namespace
}  // namespace kestrune
