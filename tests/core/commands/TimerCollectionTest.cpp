/*
 * Drives the timer list on a fake clock, so that intervals pass only when a test calls Advance. A
 * timer is armed while it is enabled, a scheduler is set, and the session is online or the timer
 * is marked to run offline; changing one of these arms or cancels its pending call. When due, its
 * command goes to the session, where FakeSession collects what is sent. PendingCount shows whether
 * calls were left behind or cancelled.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/Error.h"
#include "core/commands/FakeSession.h"
#include "core/commands/TimerCollection.h"
#include "support/FakeScheduler.h"

namespace kestrune {
namespace {

using namespace std::chrono_literals;
using test::FakeScheduler;
using testing::FakeSession;

// A session that is connected, its timers on a clock the test moves.
struct Clocked {
    FakeScheduler clock;  // outlives the timers, which cancel their calls when they go
    FakeSession session;
    // Bound to a member of session, so it has to be declared after it.
    TimerCollection& timers = session.handler.Timers();

    Clocked() {
        timers.SetScheduler(&clock);
        timers.SetOnline(true);
    }
};

// Returns the number of the Error thrown by body, or 0 if it finishes. Exceptions of other types
// pass through.
std::int32_t errorOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const Error& e) {
        return e.number;
    }
    return 0;
}

TEST(TimerCollection, AddUpdatesByExactNameAndTheIndexMembersFollowTheSiblings) {
    TimerCollection c;
    c.Add("tick", 2.5, "say a\n", true);
    c.Add("Tick", 1, "b", false);
    c.Item("tick").SetEnabled(false);
    c.Add("tick", 7, "say c", false);  // updated in place, enabled again
    ASSERT_EQ(c.Count(), 2);
    EXPECT_EQ(c.GetIndex("tick"), 0);
    EXPECT_EQ(c.GetIndex("Tick"), 1);
    const Timer& t = c.Item(0);
    EXPECT_EQ(t.Interval(), 7.0);
    EXPECT_EQ(t.Command(), "say c");
    EXPECT_FALSE(t.Repeat());
    EXPECT_TRUE(t.Enabled());
    EXPECT_FALSE(t.RunOffline());
    // The lone line feed becomes a full line ending, carriage returns without a line feed are
    // dropped, and the pair at the end is kept.
    c.Item(1).SetCommand("a\nb\r\rc\r\n");
    EXPECT_EQ(c.Item(1).Command(), "a\r\nbc\r\n");

    c.Swap(0, "Tick");
    EXPECT_EQ(c.GetIndex("Tick"), 0);
    c.Remove("Tick");
    EXPECT_EQ(c.Count(), 1);
    EXPECT_EQ(c.Item(0).Name(), "tick");
    // One item is left here, so position 1 equals the count and is already out of range. GetIndex
    // answers -1 for these, while the members that need an item throw.
    for (const CollectionIndex& bad :
         {CollectionIndex(1), CollectionIndex("none"), CollectionIndex(-1), CollectionIndex()}) {
        EXPECT_EQ(c.GetIndex(bad), -1);
        EXPECT_EQ(errorOf([&] { c.Item(bad); }), 9);
        EXPECT_EQ(errorOf([&] { c.Remove(bad); }), 9);
        EXPECT_EQ(errorOf([&] { c.Swap(0, bad); }), 9);
    }
    try {
        c.Remove(5);
    } catch (const Error& e) {
        EXPECT_EQ(e.source, "TimerCollection");
    }
}

TEST(TimerCollection, IntervalsKeepTenthsAndRefuseWhatIsOutOfRange) {
    struct Case {
        double seconds;
        double kept;  // 0: refused
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Values are rounded to tenths before the lower limit is applied: 0.05 becomes 0.1 and is
    // accepted, 0.04 becomes 0 and is refused. The upper limit is 86400. NaN compares false with
    // everything, so a range check has to be written so that it fails too.
    for (const Case k : {Case{2.5, 2.5}, Case{0.1, 0.1}, Case{86400, 86400}, Case{0.14, 0.1},
                         Case{3.26, 3.3}, Case{0.05, 0.1}, Case{0, 0}, Case{0.04, 0}, Case{-1, 0},
                         Case{86400.1, 0}, Case{nan, 0}, Case{inf, 0}}) {
        TimerCollection c;
        c.Add("t", 1, "x", true);
        // Both ways to set an interval are tried, adding a timer and writing to an existing one,
        // because they must refuse the same values.
        const std::int32_t added = errorOf([&] { c.Add("u", k.seconds, "y", true); });
        const std::int32_t written = errorOf([&] { c.Item("t").SetInterval(k.seconds); });
        if (k.kept == 0) {
            EXPECT_EQ(added, TimerCollection::kErrBadInterval) << k.seconds;
            EXPECT_EQ(written, TimerCollection::kErrBadInterval) << k.seconds;
            EXPECT_EQ(c.Count(), 1) << "a refused Add adds nothing";
            EXPECT_EQ(c.Item("t").Interval(), 1.0) << "the interval in force stays";
        } else {
            EXPECT_EQ(added, 0) << k.seconds;
            EXPECT_EQ(written, 0) << k.seconds;
            // Tenths such as 3.3 have no exact binary form, hence the tolerance.
            EXPECT_NEAR(c.Item("u").Interval(), k.kept, 1e-9) << k.seconds;
            EXPECT_NEAR(c.Item("t").Interval(), k.kept, 1e-9) << k.seconds;
        }
    }
    // A refused update of an existing timer changes nothing of it either.
    TimerCollection c;
    c.Add("t", 1, "x", true);
    EXPECT_EQ(errorOf([&] { c.Add("t", 0, "y", false); }), TimerCollection::kErrBadInterval);
    EXPECT_EQ(c.Item("t").Command(), "x");
    EXPECT_TRUE(c.Item("t").Repeat());
}

TEST(TimerCollection, RepeatingTimerFiresEveryIntervalAsTypedInput) {
    Clocked s;
    s.session.handler.Aliases().Add("hb", "^hb$", "say heartbeat\r\n", false, true, false);
    s.timers.Add("beat", 0.5, "hb", true);
    s.clock.Advance(499ms);
    EXPECT_TRUE(s.session.sent.empty());
    s.clock.Advance(1ms);
    // One large step has to deliver each call that falls due within it, here at 1000 and 1500 ms,
    // which with the one at 500 ms makes three.
    s.clock.Advance(1000ms);
    // Through the aliases, as the command box would evaluate it.
    EXPECT_EQ(s.session.sent, std::vector<std::string>(3, "say heartbeat\r\n"));
    EXPECT_TRUE(s.timers.Item("beat").Enabled());
    // The one pending call is the next beat; a second would mean that firing had armed the timer
    // twice.
    EXPECT_EQ(s.clock.PendingCount(), 1u);
}

TEST(TimerCollection, OnceTimerFiresOnceAndDisablesItself) {
    Clocked s;
    s.timers.Add("once", 2, "look", false);
    // Five intervals pass, but the timer disables itself on the first and leaves no call behind.
    s.clock.Advance(10s);
    EXPECT_EQ(s.session.sent, std::vector<std::string>{"look\r\n"});
    EXPECT_FALSE(s.timers.Item("once").Enabled());
    EXPECT_EQ(s.clock.PendingCount(), 0u);
    // Enabling it again arms it for one more shot, a whole interval from now.
    s.timers.Item("once").SetEnabled(true);
    s.clock.Advance(1900ms);
    EXPECT_EQ(s.session.sent.size(), 1u);
    s.clock.Advance(100ms);
    EXPECT_EQ(s.session.sent.size(), 2u);
}

TEST(TimerCollection, ChangingIntervalOrEnabledReschedulesAndRemovingCancels) {
    Clocked s;
    s.timers.Add("slow", 10, "slow", true);
    s.timers.Add("other", 100, "other", true);
    s.clock.Advance(5s);
    s.timers.Item("slow").SetInterval(1);  // due a second from now, not from the start
    s.clock.Advance(999ms);
    EXPECT_TRUE(s.session.sent.empty());
    s.clock.Advance(1ms);
    EXPECT_EQ(s.session.sent.size(), 1u);

    s.timers.Item("slow").SetEnabled(false);
    s.clock.Advance(5s);
    EXPECT_EQ(s.session.sent.size(), 1u);
    // Enabling starts a whole new interval. The 5 seconds spent disabled are neither counted nor
    // made up for.
    s.timers.Item("slow").SetEnabled(true);
    s.clock.Advance(1s);
    EXPECT_EQ(s.session.sent.size(), 2u);

    EXPECT_EQ(s.clock.PendingCount(), 2u);
    s.timers.Remove("slow");
    EXPECT_EQ(s.clock.PendingCount(), 1u);
    s.clock.Advance(10s);
    EXPECT_EQ(s.session.sent.size(), 2u);
    // Writing the interval it already has keeps the rhythm.
    s.timers.Item("other").SetInterval(100);
    // The clock stands at 5 + 1 + 5 + 1 + 10 = 22 s, so this brings it to 99 s. Had writing the
    // same interval restarted the timer, it would be due at 122 s instead of 100 s.
    s.clock.Advance(77s);
    EXPECT_EQ(s.session.sent.size(), 2u);
    s.clock.Advance(1s);  // 100 s after it was added
    EXPECT_EQ(s.session.sent.back(), "other\r\n");
}

TEST(TimerCollection, OfflineStopsTimersUnlessMarkedAndConnectStartsThemAgain) {
    Clocked s;
    s.timers.Add("online", 1, "on", true);
    s.timers.Add("offline", 1, "off", true);
    s.timers.Item("offline").SetRunOffline(true);
    s.timers.Add("idle", 1, "idle", true);
    s.timers.Item("idle").SetEnabled(false);
    // Both running timers fire at 1 s, and the session goes offline halfway to the next beat.
    s.clock.Advance(1500ms);
    s.timers.SetOnline(false);
    s.clock.Advance(3s);  // offline: only "off" goes on, at 2, 3 and 4 s
    EXPECT_EQ(s.session.sent,
              (std::vector<std::string>{"on\r\n", "off\r\n", "off\r\n", "off\r\n", "off\r\n"}));
    s.session.sent.clear();
    s.timers.SetOnline(true);  // at 4.5 s: "on" a whole interval from now, "off" keeps its beat
    s.clock.Advance(1s);
    // "off" fires at 5 s on its old beat and "on" at 5.5 s, one interval after the connection,
    // which gives this order.
    EXPECT_EQ(s.session.sent, (std::vector<std::string>{"off\r\n", "on\r\n"}));
    EXPECT_FALSE(s.timers.Item("idle").Running()) << "a disabled timer stays stopped";

    // Taking the mark away while offline stops it; setting it starts it.
    s.timers.SetOnline(false);
    s.timers.Item("offline").SetRunOffline(false);
    EXPECT_EQ(s.clock.PendingCount(), 0u);
    s.timers.Item("online").SetRunOffline(true);
    EXPECT_TRUE(s.timers.Item("online").Running());
}

TEST(TimerCollection, WithoutSchedulerNothingRunsAndLeavingOneCancelsItsCalls) {
    FakeSession session;
    TimerCollection& timers = session.handler.Timers();
    timers.SetOnline(true);
    timers.Add("t", 0.1, "x", true);
    // Being online and enabled is not enough: without a scheduler there is nothing to arm the
    // timer on.
    EXPECT_FALSE(timers.Item("t").Running());
    {
        FakeScheduler clock;
        timers.SetScheduler(&clock);
        EXPECT_TRUE(timers.Item("t").Running());
        clock.Advance(250ms);
        // The timers outlive this clock, so they must let go of it before the block ends. Their
        // pending call is cancelled here, and the total stays at the two sent at 100 and 200 ms.
        timers.SetScheduler(nullptr);
        EXPECT_EQ(clock.PendingCount(), 0u);
        clock.Advance(1s);
    }
    EXPECT_EQ(session.sent.size(), 2u);
}

// What a due timer does with its command: nothing for an empty one, and its own command may
// change or remove it; a failure of the command is shown, not thrown into the event loop.
class SelfEditingSession : public CommandSession {
public:
    CommandHandler handler;
    std::vector<std::string> ran;
    std::string terminal;
    SelfEditingSession() { handler.Init(*this); }
    // Called while the timer is still firing, so Remove and SetInterval act on the very timer
    // whose call is in progress. The comparisons include the line ending because the command
    // arrives with one, even where it was set without.
    void EvaluateCommand(const std::string& command, const MatchCollection*) override {
        ran.push_back(command);
        TimerCollection& timers = handler.Timers();
        if (command == "remove me\r\n")
            timers.Remove("self");
        else if (command == "faster\r\n")
            timers.Item("self").SetInterval(0.1);
        else if (command == "fail\r\n")
            throw Error(13, "Type mismatch", "Test");
    }
    void AddToAnsiBuffer(const std::string& text) override { terminal += text; }
    CommandHandler& CmdHandler() override { return handler; }
};

TEST(TimerCollection, DueTimerSurvivesWhatItsOwnCommandDoes) {
    // Declared before the session so that it is destroyed after the timers that hold calls on it.
    FakeScheduler clock;
    SelfEditingSession s;
    TimerCollection& timers = s.handler.Timers();
    timers.SetScheduler(&clock);
    timers.SetOnline(true);
    timers.Add("quiet", 0.1, "", true);
    timers.Add("self", 1, "faster", true);
    // "self" fires at 1 s and shortens its own interval to 0.1 s, which counts from that moment.
    // The next 100 ms therefore bring exactly one more call, and that one removes the timer.
    // "quiet" comes due throughout but passes nothing to the session, so ran holds only the two
    // commands.
    clock.Advance(1s);
    timers.Item("self").SetCommand("remove me");
    clock.Advance(100ms);
    EXPECT_EQ(s.ran, (std::vector<std::string>{"faster\r\n", "remove me\r\n"}));
    EXPECT_EQ(timers.GetIndex("self"), -1);
    timers.Add("bad", 0.5, "fail", false);
    // The Error thrown by the command must not leave Advance. It ends up as a line in the terminal
    // text naming the timer, and since the timer is not repeating, ran grows by just one.
    clock.Advance(10s);
    EXPECT_EQ(s.ran.size(), 3u);
    EXPECT_NE(s.terminal.find("#Timer 'bad': Type mismatch"), std::string::npos) << s.terminal;
    EXPECT_TRUE(timers.Item("quiet").Running()) << "an empty command keeps time";
}

}  // namespace
}  // namespace kestrune
