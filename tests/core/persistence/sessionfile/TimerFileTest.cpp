#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "MemorySession.h"
#include "base/Error.h"
#include "core/persistence/SessionFileReader.h"
#include "core/persistence/SessionFileWriter.h"

namespace kestrune::test {
namespace {

const std::string kData = KESTRUNE_TEST_DATA_DIR;

// A file's session with its timers, replaced by name as the collection does.
class TimerSession : public MemorySession {
public:
    std::vector<SessionFileTimer> timers;
    std::vector<SessionFileTimer> Timers() const override { return timers; }
    void AddTimer(const SessionFileTimer& timer) override {
        for (auto& existing : timers) {
            if (existing.name == timer.name) {
                existing = timer;
                return;
            }
        }
        timers.push_back(timer);
    }
};

bool SameTimers(const std::vector<SessionFileTimer>& a, const std::vector<SessionFileTimer>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].interval != b[i].interval ||
            a[i].command != b[i].command || a[i].enabled != b[i].enabled ||
            a[i].repeat != b[i].repeat || a[i].offline != b[i].offline)
            return false;
    }
    return true;
}

TimerSession WithTimers() {
    TimerSession s;
    s.keyBindings = {{112, 0, "look\r\n"}};
    s.timers = {
        {"tick", 2.5, "say hi\r\nsmile", true, true, false},
        {"once & \"q\"", 0.1, "say ]]> done", false, false, true},
        {"daily", 86400, "", true, true, true},
    };
    return s;
}

TEST(SessionFileTimers, WrittenAfterKeyBindingsAsTheGoldenFileAndReadBack) {
    const TimerSession original = WithTimers();
    const std::string text = SessionFileWriter::BuildText(original);
    EXPECT_EQ(text, ReadFileBytes(kData + "/Timers.xml"));
    EXPECT_LT(text.find("</keybindings>"), text.find("<timers>"));

    const std::string path = TempPath("timers.xml");
    ASSERT_TRUE(SessionFileWriter().Save(path, original));
    TimerSession loaded;
    ASSERT_TRUE(SessionFileReader().Load(path, loaded));
    EXPECT_TRUE(SameTimers(loaded.timers, original.timers));
    EXPECT_TRUE(SameContent(loaded, original));
    EXPECT_EQ(SessionFileWriter::BuildText(loaded), text);
    std::remove(path.c_str());
}

TEST(SessionFileTimers, FileWithoutTimersLoadsNoneAndASessionWithoutWritesNone) {
    TimerSession loaded;
    ASSERT_TRUE(SessionFileReader().Load(kData + "/Full.xml", loaded));
    EXPECT_TRUE(loaded.timers.empty());
    EXPECT_EQ(SessionFileWriter::BuildText(TimerSession{}), ReadFileBytes(kData + "/Empty.xml"));
}

struct TimerCase {
    const char* attributes;  // of <timer name="t">
    const char* content;
    SessionFileTimer expected;
};

TEST(SessionFileTimers, ValuesAsReadOutOfRangeClampedAndFlagsDefaulted) {
    const TimerCase cases[] = {
        {R"( interval="0")", "", {"t", 0.1, "", true, true, false}},
        {R"( interval="-3" enabled="no")", "", {"t", 0.1, "", false, true, false}},
        {R"( interval="100000" repeat="no")", "", {"t", 86400, "", true, false, false}},
        {R"( interval=" 2.25 " offline="yes")", "", {"t", 2.25, "", true, true, true}},
        {R"( interval="1" enabled="YES" repeat="No")",
         R"(<event>@@look@@</event>)",
         {"t", 1, "look", true, false, false}},
        {R"( interval="1")",
         R"(<event format="strict"><![CDATA[ a
b ]]></event>)",
         {"t", 1, " a\nb ", true, true, false}},
    };
    for (const TimerCase& c : cases) {
        const std::string path = TempPath("timer-case.xml");
        {
            std::ofstream(path, std::ios::binary)
                << "<savefile><timers><timer name=\"t\"" << c.attributes << ">" << c.content
                << "</timer></timers></savefile>";
        }
        TimerSession loaded;
        ASSERT_TRUE(SessionFileReader().Load(path, loaded)) << c.attributes;
        EXPECT_TRUE(SameTimers(loaded.timers, {c.expected})) << c.attributes;
        std::remove(path.c_str());
    }
}

TEST(SessionFileTimers, AnIntervalThatIsNoNumberRefusesTheFileWithItsName) {
    for (const char* interval : {"abc", "", "1,5", "nan", "inf"}) {
        const std::string path = TempPath("timer-bad.xml");
        {
            std::ofstream(path, std::ios::binary)
                << "<savefile><timers><timer name=\"Heal\" interval=\"" << interval
                << "\"/></timers></savefile>";
        }
        TimerSession loaded;
        try {
            SessionFileReader().Load(path, loaded);
            ADD_FAILURE() << interval;
        } catch (const Error& e) {
            EXPECT_EQ(e.number, kErrSessionFileRead) << interval;
            EXPECT_EQ(e.description,
                      "The timer 'Heal' has no valid interval: '" + std::string(interval) + "'.");
        }
        std::remove(path.c_str());
    }
}

}  // namespace
}  // namespace kestrune::test
