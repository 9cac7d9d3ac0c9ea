/*
 * Tests how a session's timers follow its connection and how they are stored. TimedSession runs a
 * session on a fake clock and a recording socket, so Advance fires due timers without real
 * waiting. Connecting starts the enabled timers, and either side closing the line stops those not
 * marked to run offline. The second test writes timers to a session file and reads them into a
 * fresh session.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/commands/CommandHandler.h"
#include "core/session/Session.h"
#include "core/session/SessionFileBinding.h"
#include "support/FakeScheduler.h"
#include "support/ManualSocket.h"

namespace kestrune {
namespace {

using namespace std::chrono_literals;

// Records what reaches the server; the test opens and drops the line.
class LineSocket : public test::ManualSocket {
public:
    std::vector<std::string> sent;

    void SendData(std::string_view bytes) override { sent.emplace_back(bytes); }
};

struct TimedSession {
    // Declared before session so that it is destroyed after it; the session keeps a pointer to
    // this clock.
    test::FakeScheduler clock;
    LineSocket* socket = nullptr;
    std::unique_ptr<Session> session;

    TimedSession() {
        auto owned = std::make_unique<LineSocket>();
        socket = owned.get();
        session = std::make_unique<Session>(std::move(owned));
        session->SetScheduler(&clock);
        session->Host = "mud.example.org";
    }
    TimerCollection& timers() { return session->CmdHandler().Timers(); }
    void Connect() {
        session->Connect();
        socket->Accept();
    }
};

TEST(SessionTimers, FollowTheConnectionAndSendThroughTheAliases) {
    TimedSession s;
    // The alias turns the timer command "hb" into "say beat", so seeing the latter on the socket
    // proves that timer commands pass through alias expansion.
    s.session->CmdHandler().Aliases().Add("hb", "^hb$", "say beat\r\n", false, true, false);
    s.timers().Add("beat", 1, "hb", true);
    s.timers().Add("multi", 1.5, "n\r\ns\r\n", false);
    s.timers().Add("idle", 0.5, "idle", true);
    s.timers().Item("idle").SetRunOffline(true);

    s.clock.Advance(5s);  // not connected: only the offline timer runs, and sends nothing
    EXPECT_TRUE(s.socket->sent.empty());
    EXPECT_TRUE(s.timers().Item("idle").Running());
    EXPECT_FALSE(s.timers().Item("beat").Running());

    // Once connected, this timer would send its command and disturb the expected list.
    s.timers().Item("idle").SetEnabled(false);
    s.Connect();  // at 5 s: "beat" is due at 6 s and 7 s, "multi" once at 6.5 s
    s.clock.Advance(2500ms);
    EXPECT_EQ(s.socket->sent,
              (std::vector<std::string>{"say beat\r\n", "n\r\ns\r\n", "say beat\r\n"}));

    s.socket->PeerCloses();  // the server drops the line: the timers stop
    s.clock.Advance(10s);
    EXPECT_EQ(s.socket->sent.size(), 3u);
    // Stopped timers leave nothing scheduled; a callback that fired and merely sent nothing would
    // still count here.
    EXPECT_EQ(s.clock.PendingCount(), 0u);

    s.Connect();  // and start again a whole interval after the new connection
    // One millisecond short of the interval. Had "beat" kept its old rhythm instead of restarting,
    // it could fire too early. "multi" needs 1.5 s and stays out of this count.
    s.clock.Advance(999ms);
    EXPECT_EQ(s.socket->sent.size(), 3u);
    s.clock.Advance(1ms);
    EXPECT_EQ(s.socket->sent.size(), 4u);
    s.session->Disconnect();
    s.clock.Advance(10s);
    EXPECT_EQ(s.socket->sent.size(), 4u);
}

TEST(SessionTimers, SurviveASaveAndLoadOfTheSessionFile) {
    TimedSession saved;
    saved.timers().Add("tick", 2.5, "say hi", true);
    // Takes the values "tick" does not: one-shot, disabled, offline, and a command whose line
    // break must survive the XML file.
    saved.timers().Add("guard", 60, "save\r\nquit", false);
    saved.timers().Item("guard").SetRunOffline(true);
    saved.timers().Item("guard").SetEnabled(false);
    const std::string file = ::testing::TempDir() + "kestrune-timers-" +
                             std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                             ".xml";
    ASSERT_TRUE(SaveSessionFile(file, *saved.session));

    TimedSession loaded;
    ASSERT_TRUE(LoadSessionFile(file, *loaded.session));
    std::remove(file.c_str());
    ASSERT_EQ(loaded.timers().Count(), 2);
    // Looked up by index, so the order of the timers must survive as well as their settings.
    const Timer& tick = loaded.timers().Item(0);
    const Timer& guard = loaded.timers().Item(1);
    EXPECT_EQ(tick.Name(), "tick");
    EXPECT_EQ(tick.Interval(), 2.5);
    EXPECT_EQ(tick.Command(), "say hi");
    EXPECT_TRUE(tick.Repeat());
    EXPECT_TRUE(tick.Enabled());
    EXPECT_FALSE(tick.RunOffline());
    EXPECT_EQ(guard.Command(), "save\r\nquit");
    EXPECT_FALSE(guard.Repeat());
    EXPECT_FALSE(guard.Enabled());
    EXPECT_TRUE(guard.RunOffline());
    EXPECT_FALSE(guard.Running()) << "loaded disabled, it never started";
}

}  // namespace
}  // namespace kestrune
