#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/session/Session.h"
#include "platform/net/QtSocket.h"
#include "support/FakeScheduler.h"

namespace kestrune {
namespace {

using namespace std::chrono_literals;

bool WaitFor(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return done();
}

// A loopback game server that greets each client and then drops the line: closes it, aborts it
// (as a connection lost), or keeps it open.
class DroppingServer {
public:
    enum class Drop { Close, Abort, Keep };
    Drop drop = Drop::Close;
    int accepted = 0;

    DroppingServer() {
        QObject::connect(&server_, &QTcpServer::newConnection, [this] { Accept(); });
        Listen(0);
        port_ = server_.serverPort();
    }
    // Refuses connections until Listen.
    void Stop() { server_.close(); }
    // Loses every line kept open.
    void AbortAll() {
        for (QTcpSocket* client : clients_) {
            client->abort();
        }
    }
    bool Listen(quint16 port) { return server_.listen(QHostAddress::LocalHost, port); }
    bool Relisten() { return Listen(port_); }
    std::int32_t port() const { return port_; }

private:
    void Accept() {
        while (QTcpSocket* client = server_.nextPendingConnection()) {
            ++accepted;
            client->write("Hello\r\n");
            client->flush();
            if (drop == Drop::Close) {
                client->disconnectFromHost();
            } else if (drop == Drop::Abort) {
                client->abort();
            }
            clients_.push_back(client);
        }
    }

    QTcpServer server_;
    std::vector<QTcpSocket*> clients_;  // owned by the server
    quint16 port_ = 0;
};

class Shown : public SessionObserver {
public:
    std::string text;
    void TerminalWritten(std::string_view plainText) override { text += plainText; }
    // The status lines since the last call that start with `prefix`.
    std::vector<std::string> Take(const std::string& prefix) {
        std::vector<std::string> lines;
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t end = text.find('\n', at);
            if (end == std::string::npos) {
                end = text.size();
            }
            if (text.compare(at, prefix.size(), prefix) == 0) {
                lines.push_back(text.substr(at, end - at));
            }
            at = end + 1;
        }
        text.clear();
        return lines;
    }
};

struct Reconnecting {
    DroppingServer server;
    test::FakeScheduler scheduler;
    Shown shown;
    Session session{std::make_unique<QtSocket>()};

    Reconnecting() {
        session.SetScheduler(&scheduler);
        session.SetObserver(&shown);
        session.Host = "127.0.0.1";
        session.Port = server.port();
        session.AutoReconnect = true;
    }
    bool ConnectedOnce() {
        session.Connect();
        return WaitFor([&] { return server.accepted == 1 && session.ReconnectPending(); });
    }
};

std::vector<std::string> Countdown(std::initializer_list<int> seconds) {
    std::vector<std::string> lines;
    for (const int s : seconds) {
        lines.push_back("#Reconnecting in " + std::to_string(s) + " seconds.");
    }
    return lines;
}

// The server closes the line: tries follow 2, 4, 8 ... seconds apart, at most 60, each told by a
// line when it starts and at every multiple of ten left, and no try comes a moment early. A try
// that connects but loses the line at once keeps the waits long; one whose line held a minute
// starts them again from 2 seconds.
TEST(Reconnect, WaitsGrowToAMinuteAndASuccessResetsThem) {
    Reconnecting r;
    ASSERT_TRUE(r.ConnectedOnce());
    r.server.Stop();
    struct Wait {
        int seconds;
        std::vector<std::string> lines;
    };
    const std::vector<Wait> waits = {
        {2, Countdown({2})},
        {4, Countdown({4})},
        {8, Countdown({8})},
        {16, Countdown({16, 10})},
        {32, Countdown({32, 30, 20, 10})},
        {60, Countdown({60, 50, 40, 30, 20, 10})},
        {60, Countdown({60, 50, 40, 30, 20, 10})},
    };
    std::string before = r.shown.text;
    for (const Wait& wait : waits) {
        SCOPED_TRACE(wait.seconds);
        r.shown.text = before;
        r.scheduler.Advance(std::chrono::seconds(wait.seconds) - 1ms);
        EXPECT_EQ(r.shown.Take("#Reconnecting"), wait.lines);
        EXPECT_TRUE(r.session.ReconnectPending());
        r.scheduler.Advance(1ms);
        EXPECT_EQ(r.shown.Take("#Connecting to"),
                  std::vector<std::string>{"#Connecting to 127.0.0.1 port " +
                                           std::to_string(r.server.port()) + "."});
        // Refused: the next wait starts.
        ASSERT_TRUE(WaitFor([&] { return r.session.ReconnectPending(); }));
        before = r.shown.text;
    }
    ASSERT_TRUE(r.server.Relisten());
    r.server.drop = DroppingServer::Drop::Abort;
    r.shown.text = before;
    r.scheduler.Advance(60s);
    ASSERT_TRUE(WaitFor([&] { return r.server.accepted == 2 && r.session.ReconnectPending(); }));
    EXPECT_EQ(r.shown.Take("#Reconnecting"), Countdown({60, 50, 40, 30, 20, 10, 60}));
    r.server.drop = DroppingServer::Drop::Keep;
    r.scheduler.Advance(60s);
    ASSERT_TRUE(WaitFor([&] { return r.server.accepted == 3 && r.session.IsConnected(); }));
    r.shown.Take("#Reconnecting");
    r.scheduler.Advance(60s);
    r.server.AbortAll();
    ASSERT_TRUE(WaitFor([&] { return r.session.ReconnectPending(); }));
    EXPECT_EQ(r.shown.Take("#Reconnecting"), Countdown({2}));
}

TEST(Reconnect, DisconnectStopsTheWait) {
    Reconnecting r;
    ASSERT_TRUE(r.ConnectedOnce());
    r.session.Disconnect();
    EXPECT_FALSE(r.session.ReconnectPending());
    EXPECT_EQ(r.scheduler.PendingCount(), 0u);
    EXPECT_NE(r.shown.text.find("#Reconnecting stopped.\n"), std::string::npos) << r.shown.text;
    r.shown.text.clear();
    r.scheduler.Advance(10min);
    EXPECT_EQ(r.shown.text, "");
    EXPECT_EQ(r.server.accepted, 1);
}

// Reconnecting switched off in the connection dialog while a wait runs: the wait ends there.
TEST(Reconnect, SwitchedOffWhileWaitingStopsAtTheNextLine) {
    Reconnecting r;
    ASSERT_TRUE(r.ConnectedOnce());
    r.session.AutoReconnect = false;
    r.shown.text.clear();
    r.scheduler.Advance(2s);
    EXPECT_EQ(r.shown.text, "#Reconnecting stopped.\n");
    EXPECT_FALSE(r.session.ReconnectPending());
    r.scheduler.Advance(10min);
    EXPECT_EQ(r.server.accepted, 1);
}

// The player's close is never undone; Session > Reconnect connects again at once, and a log
// started on connect goes on over the new connection.
TEST(Reconnect, PlayerCloseIsNeverReopened) {
    Reconnecting r;
    r.server.drop = DroppingServer::Drop::Keep;
    std::string folder = (std::filesystem::temp_directory_path() / "kestrune-rc-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    r.session.SetSessionName("Test MUD");
    r.session.LogChoices.onConnect = true;
    r.session.LogChoices.pattern = folder + "/%SessionName%.log";
    r.session.Connect();
    ASSERT_TRUE(WaitFor([&] { return r.session.IsConnected(); }));
    EXPECT_EQ(r.session.LogFileName(), folder + "/Test MUD.log");
    r.session.Disconnect();
    EXPECT_FALSE(r.session.ReconnectPending());
    r.scheduler.Advance(10min);
    QCoreApplication::processEvents();
    EXPECT_EQ(r.server.accepted, 1);
    EXPECT_EQ(r.session.State(), SocketState::Closed);

    r.session.Reconnect();
    ASSERT_TRUE(WaitFor([&] { return r.session.IsConnected() && r.server.accepted == 2; }));
    r.session.Reconnect();  // closes the open connection first
    ASSERT_TRUE(WaitFor([&] { return r.session.IsConnected() && r.server.accepted == 3; }));
    EXPECT_EQ(r.session.LogFileName(), folder + "/Test MUD.log");
    r.session.StopLog();
    std::ifstream in(folder + "/Test MUD.log");
    const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(log.find("#Connected to"), 0u) << log;
    EXPECT_NE(log.find("#Connection closed."), std::string::npos) << log;
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kestrune
