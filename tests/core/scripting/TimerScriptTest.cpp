#include <chrono>
#include <string>
#include <vector>

#include "ScriptFixture.h"
#include "support/FakeScheduler.h"

namespace kestrune::test {
namespace {

using namespace std::chrono_literals;

class TimerScriptTest : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        session.SetScheduler(&clock);
    }
    // The clock goes before the session the base class holds.
    void TearDown() override {
        session.SetScheduler(nullptr);
        ScriptFixture::TearDown();
    }
    void Run(const std::string& line) {
        written.clear();
        EXPECT_EQ(Eval("#" + line), "");
        EXPECT_EQ(written, "") << "while running " << line;
    }
    FakeScheduler clock;
    TimerCollection& timers = session.CmdHandler().Timers();
};

TEST_F(TimerScriptTest, ScriptsAddAndChangeTimersThroughTheCollectionAndItsItems) {
    Run("Set ts = Session.CmdHandler.Timers");
    Run("ts.Add \"tick\", 2.5, \"say hi\"");  // Repeat left out: it repeats
    Run("ts.Add \"once\", 1, \"bow\", False");
    EXPECT_EQ(Eval("#=TypeName(ts) & ts.Count & ts.GetIndex(\"once\") & TypeName(ts(0))"),
              "TimerCollection21Timer");
    EXPECT_EQ(Eval("#=ts(\"tick\").Interval & ts(\"tick\").Repeat & ts.Item(1).Repeat & "
                   "ts(0).Enabled & ts(0).RunOffline & ts(0).Command"),
              "2.5TrueFalseTrueFalsesay hi");

    Run("Set t = ts(\"tick\") : t.Interval = 0.26 : t.Repeat = False : t.RunOffline = True");
    Run("t.Command = \"a\" & vbLf & \"b\" : t.Name = \"renamed\" : t.Enabled = False");
    const Timer& tick = timers.Item(0);
    EXPECT_EQ(tick.Interval(), 0.3);
    EXPECT_FALSE(tick.Repeat());
    EXPECT_TRUE(tick.RunOffline());
    EXPECT_EQ(tick.Command(), "a\r\nb");
    EXPECT_EQ(tick.Name(), "renamed");
    EXPECT_FALSE(tick.Enabled());

    Run("For Each x In ts : n = n & x.Name & \"|\" : Next");
    EXPECT_EQ(Eval("#=n"), "renamed|once|");
    // The held item follows its timer through a swap and fails once it is removed.
    Run("ts.Swap 0, 1");
    EXPECT_EQ(Eval("#=t.Name & ts(0).Name"), "renamedonce");
    Run("ts.Remove \"renamed\"");
    written.clear();
    Eval("#=t.Name");
    EXPECT_NE(written.find("The timer of this object has been removed"), std::string::npos);
    EXPECT_EQ(timers.Count(), 1);
}

TEST_F(TimerScriptTest, BadIntervalsAndIndexesAreScriptErrorsOfTheirFamily) {
    Run("Session.CmdHandler.Timers.Add \"t\", 1, \"x\"");
    struct Case {
        const char* statement;
        const char* result;  // Err.Number and Err.Source
    };
    for (const Case& c : {
             Case{"Session.CmdHandler.Timers.Add \"u\", 0, \"y\"", "-2147221493 TimerCollection"},
             Case{"Session.CmdHandler.Timers(0).Interval = 86401", "-2147221493 Timer"},
             Case{"Session.CmdHandler.Timers(0).Interval = \"soon\"", "13 "},
             Case{"Session.CmdHandler.Timers(3).Enabled = False", "9 TimerCollection"},
             Case{"Session.CmdHandler.Timers.Remove \"none\"", "9 TimerCollection"},
         }) {
        Run(std::string("On Error Resume Next : ") + c.statement +
            " : e = Err.Number & \" \" & Err.Source : On Error GoTo 0");
        const std::optional<std::string> got = Eval("#=e");
        ASSERT_TRUE(got);
        EXPECT_EQ(got->substr(0, std::string(c.result).size()), c.result) << c.statement;
    }
    EXPECT_EQ(timers.Count(), 1);
    EXPECT_EQ(timers.Item(0).Interval(), 1.0);
}

TEST_F(TimerScriptTest, DueCommandsRunAsTypedLinesScriptCallsIncluded) {
    Run("Session.CmdHandler.Aliases.Add \"hb\", \"^hb$\", \"say beat\" & vbCrLf, False, True, "
        "False");
    Run("Session.CmdHandler.Timers.Add \"beat\", 0.5, \"hb\"");
    // A script line that stops its own timer after the third call.
    AddModule("count",
              "Dim calls\nSub Tick()\n calls = calls + 1\n If calls = 3 Then "
              "Session.CmdHandler.Timers(\"counter\").Enabled = False\nEnd Sub\n");
    host->ApplyChanges();
    Run("Session.CmdHandler.Timers.Add \"counter\", 0.1, \"#Tick\"");
    clock.Advance(1s);
    EXPECT_EQ(sent, (std::vector<std::string>{"say beat\r\n", "say beat\r\n"}));
    EXPECT_EQ(Eval("#=calls"), "3");
    EXPECT_FALSE(timers.Item("counter").Running());
}

}  // namespace
}  // namespace kestrune::test
