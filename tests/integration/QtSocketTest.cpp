/*
 * Drives QtSocket over loopback through the Qt event loop and checks what its listener is told
 * about connects, data, closes, errors, quiet and certificates. RecordingListener turns the
 * callbacks into text, and a test spins the loop until the awaited text or data is there before it
 * compares. Plain connections talk to a ScriptedServer, whose Expect steps hold it back until the
 * client has answered; TLS connections talk to a QSslServer that shares the test's thread. That
 * server moves only while this thread processes events, so running kestrune-cli, which blocks,
 * goes on a second thread.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <thread>

#include "base/Error.h"
#include "platform/net/QtSocket.h"
#include "support/RunProcess.h"
#include "support/ScriptedServer.h"

namespace kestrune {
namespace {

using test::ScriptedServer;

// Runs the event loop until the condition holds or five seconds pass.
bool SpinUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds returns without running
    // any events, and one met in the last round still counts. The limit is looked at only between
    // rounds: a handler that takes long can overrun it.
    while (!done()) {
        if (timer.elapsed() > 5000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// Keeps a log of callbacks for exact comparison. Received bytes go to a string of their own,
// because how a stream is cut into arrivals varies and would make the event list unpredictable.
class RecordingListener : public SocketListener {
public:
    explicit RecordingListener(Socket& s) : socket(s) {}
    // Held by reference, so the socket has to be declared before its listener and outlive the
    // callbacks.
    Socket& socket;
    std::vector<std::string> events;
    std::string data;
    void OnSocketConnect() override {
        events.push_back("connect " + socket.RemoteHost() + " " +
                         std::to_string(socket.RemotePort()));
    }
    void OnSocketClose() override {
        events.push_back("close");
        // Closes the test's side from inside the callback; the tests thereby also cover a listener
        // that calls back into the socket that is notifying it.
        socket.Close();
    }
    void OnSocketDataArrival() override { data += socket.GetData(); }
    void OnSocketError(const std::string& description) override {
        // An empty description gets a different event, so expecting "error" also demands that some
        // text was given, without fixing its wording.
        events.push_back(description.empty() ? "error without text" : "error");
    }
    void OnSocketQuiet() override { events.push_back("quiet"); }
    void OnSocketCertificate(const std::string& fingerprint, const std::string& what) override {
        events.push_back("certificate " + fingerprint);
        problem = what;
    }
    // Why the certificate was turned down. It stays out of the events because the tests only
    // require that it is not empty.
    std::string problem;
};

// One whole conversation: the server speaks first, waits for the typed line, answers and closes.
// The final event list has just the connect and the close, in that order.
TEST(QtSocket, ConnectsExchangesBytesAndReportsThePeersClose) {
    ScriptedServer server;
    // The length is given because the data holds a zero byte, at which a plain C string would end.
    // The bytes 255 and 251 must come through unchanged: the socket hands over raw data and leaves
    // telnet to its user.
    const std::string binary("hello\xff\xfb\x01\x00\x80 world", 15);
    server.Send(binary).Expect("look\r\n").Send("bye").Close();
    server.Start();

    QtSocket socket;
    RecordingListener listener(socket);
    socket.SetListener(&listener);
    socket.Connect("127.0.0.1", server.port());
    // No event has been processed yet, so the connect cannot have completed; a second Connect in
    // this state must throw.
    EXPECT_EQ(socket.State(), SocketState::Connecting);
    EXPECT_THROW(socket.Connect("127.0.0.1", server.port()), Error);

    ASSERT_TRUE(SpinUntil([&] { return listener.data.size() >= binary.size(); }));
    EXPECT_EQ(socket.State(), SocketState::Connected);
    // The server holds back "bye" and its close until this line arrives, so the first wait cannot
    // already see them.
    socket.SendData("look\r\n");
    ASSERT_TRUE(
        SpinUntil([&] { return !listener.events.empty() && listener.events.back() == "close"; }));
    EXPECT_EQ(listener.data, binary + "bye");
    EXPECT_EQ(listener.events, (std::vector<std::string>{
                                   "connect 127.0.0.1 " + std::to_string(server.port()), "close"}));
    EXPECT_EQ(socket.State(), SocketState::Closed);
    EXPECT_EQ(server.Failure(), "");
}

// However much is waiting, one data arrival hands over at most the read bound; nothing is lost.
TEST(QtSocket, DataArrivesInChunksOfAtMostTheReadBound) {
    class ChunkListener : public RecordingListener {
    public:
        using RecordingListener::RecordingListener;
        std::size_t largest = 0;
        // Measures every chunk before adding it, so one oversized arrival is caught even if the
        // total comes out right.
        void OnSocketDataArrival() override {
            const std::string chunk = socket.GetData();
            largest = std::max(largest, chunk.size());
            data += chunk;
        }
    };
    std::string bytes;
    // Counting numbers make the text differ from place to place, so a lost, repeated or swapped
    // chunk shows in the comparison. At five times the bound plus 7 bytes or more, at least six
    // arrivals are needed.
    for (int i = 0; bytes.size() < 5 * QtSocket::kReadBufferSize + 7; ++i) {
        bytes += std::to_string(i) + ' ';
    }
    ScriptedServer server;
    server.Send(bytes).Close();
    server.Start();
    QtSocket socket;
    ChunkListener listener(socket);
    socket.SetListener(&listener);
    socket.Connect("127.0.0.1", server.port());
    ASSERT_TRUE(
        SpinUntil([&] { return !listener.events.empty() && listener.events.back() == "close"; }));
    // Compared as soon as the close is seen, so the data still waiting at the peer's close has to
    // be delivered before the close is reported.
    EXPECT_EQ(listener.data, bytes);
    EXPECT_LE(listener.largest, QtSocket::kReadBufferSize);
}

// Uses one socket for both halves: after the refused try it is closed and connected again, which
// shows that a failure does not use it up.
TEST(QtSocket, RefusedConnectionIsAnErrorAndOwnCloseReportsNothing) {
    std::uint16_t freePort = 0;
    {
        ScriptedServer unused;  // a port that was just free and is closed again
        freePort = unused.port();
    }
    QtSocket socket;
    RecordingListener listener(socket);
    socket.SetListener(&listener);
    socket.Connect("127.0.0.1", freePort);
    ASSERT_TRUE(SpinUntil([&] { return !listener.events.empty(); }));
    // A refusal gives the error alone, with no connect before it and no close after it.
    EXPECT_EQ(listener.events, (std::vector<std::string>{"error"}));

    ScriptedServer server;
    server.Start();
    socket.Close();
    socket.Connect("127.0.0.1", server.port());
    ASSERT_TRUE(SpinUntil([&] { return socket.State() == SocketState::Connected; }));
    socket.Close();
    // Gives a close report that was merely queued the chance to arrive; without this turn of the
    // loop the count below could pass too early.
    QCoreApplication::processEvents();
    EXPECT_EQ(listener.events.size(), 2u);  // the error, and the connect; no close
}

// A data arrival that runs a nested event loop (a script's message box opened by an action) must
// not strand what came in meanwhile: Qt raises no second readyRead while the first one runs, so
// those bytes would wait until the server happened to send more, and a close seen meanwhile must
// not throw them away.
TEST(QtSocket, WhatCameDuringANestedEventLoopArrivesAfterIt) {
    class NestingListener : public RecordingListener {
    public:
        using RecordingListener::RecordingListener;
        // Only the first arrival nests; a later one just adds its data, so the handler does not
        // send "go" twice.
        bool nested = false;
        void OnSocketDataArrival() override {
            data += socket.GetData();
            if (!nested) {
                nested = true;
                // Sent from inside the callback, this releases the server's "second", and in the
                // other case its close, while the nested loop is running.
                socket.SendData("go");
                QElapsedTimer timer;
                timer.start();
                // Runs for the full half second, so the reply and the close have time to come in
                // before the callback returns.
                while (timer.elapsed() < 500) {
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
                }
                // Marks the callback's end in the log; a "close" recorded before it would mean the
                // socket reported the close too early.
                events.push_back("nested loop ended");
            }
        }
    };
    for (const bool peerCloses : {false, true}) {
        SCOPED_TRACE(peerCloses ? "the peer closes" : "the peer stays");
        ScriptedServer server;
        server.Send("first").Expect("go").Send("second");  // and then the server stays silent
        if (peerCloses) {
            server.Close();
        }
        server.Start();
        QtSocket socket;
        NestingListener listener(socket);
        socket.SetListener(&listener);
        socket.Connect("127.0.0.1", server.port());
        const std::vector<std::string> expected =
            peerCloses ? std::vector<std::string>{"nested loop ended", "close"}
                       : std::vector<std::string>{"nested loop ended"};
        // The extra one is the connect, removed below. With a closing peer the count is 3: the
        // connect, the nested loop's end and the close.
        EXPECT_TRUE(SpinUntil([&] {
            return listener.data == "firstsecond" && listener.events.size() == expected.size() + 1;
        })) << listener.data;
        listener.events.erase(listener.events.begin());  // the connect
        EXPECT_EQ(listener.events, expected);
        EXPECT_EQ(server.Failure(), "");
    }
}

// After data, once nothing more has come for a while, the listener hears of the quiet once.
TEST(QtSocket, QuietAfterDataIsReported) {
    ScriptedServer server;
    server.Send("Login: ").Expect("bob\r\n").Close();
    server.Start();
    QtSocket socket;
    RecordingListener listener(socket);
    socket.SetListener(&listener);
    socket.Connect("127.0.0.1", server.port());
    ASSERT_TRUE(SpinUntil([&] { return listener.data == "Login: "; }));
    // The connect and the quiet make two. The server is waiting for its answer here, so nothing
    // but the pause can cause the second event.
    ASSERT_TRUE(SpinUntil([&] { return listener.events.size() == 2; }));
    EXPECT_EQ(listener.events[1], "quiet");
    socket.SendData("bob\r\n");
    ASSERT_TRUE(SpinUntil([&] { return listener.events.size() == 3; }));
    // The close comes third, so the quiet was not reported again for the same data.
    EXPECT_EQ(listener.events[2], "close");
}

// A self-signed certificate made for the test (openssl), with its SHA-256 fingerprint.
struct TestCertificate {
    // Set only at the very end, so every early return hands back a result the caller's assertion
    // rejects.
    bool ok = false;
    QSslCertificate certificate;
    QSslKey key;
    std::string fingerprint;
};

TestCertificate MakeCertificate() {
    TestCertificate made;
    // The directory goes away when the function returns, so certificate and key are loaded into
    // memory before that.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        return made;
    }
    const std::string cert = dir.filePath("cert.pem").toStdString();
    const std::string key = dir.filePath("key.pem").toStdString();
    // The key is left without a passphrase because it is read back without one. The quotes keep a
    // temporary path with spaces in one piece.
    const std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
        "-subj /CN=kestrune-test -keyout '" +
        key + "' -out '" + cert + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        return made;
    }
    const auto certificates = QSslCertificate::fromPath(QString::fromStdString(cert));
    QFile keyFile(QString::fromStdString(key));
    if (certificates.size() != 1 || !keyFile.open(QIODevice::ReadOnly)) {
        return made;
    }
    made.certificate = certificates[0];
    // The algorithm has to match the key type asked of openssl above, or the key comes out null
    // and ok stays false.
    made.key = QSslKey(&keyFile, QSsl::Ec);
    // The hex digest is brought to the socket's own spelling, so the tests can compare it directly
    // with what is reported.
    made.fingerprint = QtSocket::NormalFingerprint(
        made.certificate.digest(QCryptographicHash::Sha256).toHex().toStdString());
    made.ok = !made.key.isNull() && !made.fingerprint.empty();
    return made;
}

// Listens on loopback with the made certificate and key.
bool ListenWithCertificate(QSslServer& server, const TestCertificate& made) {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(made.certificate);
    configuration.setPrivateKey(made.key);
    server.setSslConfiguration(configuration);
    // Port 0 lets the system pick a free one; callers read it back with serverPort().
    return server.listen(QHostAddress::LocalHost, 0);
}

// A TLS server of the test's own with a self-signed certificate made for it: the check fails and
// names the certificate's SHA-256 fingerprint; trusting exactly that fingerprint connects, and
// another one is refused again.
TEST(QtSocket, TlsCertificateIsCheckedAndAnAcceptedFingerprintConnects) {
    if (!QSslSocket::supportsSsl()) {
        GTEST_SKIP() << "no TLS backend";
    }
    const TestCertificate made = MakeCertificate();
    ASSERT_TRUE(made.ok);
    const std::string& fingerprint = made.fingerprint;

    QSslServer server;
    ASSERT_TRUE(ListenWithCertificate(server, made));
    // Runs on this thread, so it is reached only while the test spins the loop. One signal may
    // stand for several waiting connections, hence the inner loop.
    QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, [&] {
        while (QTcpSocket* peer = server.nextPendingConnection()) {
            peer->write("over tls");
        }
    });

    struct Case {
        std::string accepted;
        bool connects;
    };
    // The refusal after the accepted case shows that an acceptance given to one socket does not
    // carry over to the next.
    const Case cases[] = {{"", false}, {fingerprint, true}, {std::string(64, '0'), false}};
    for (const Case& c : cases) {
        QtSocket socket;
        RecordingListener listener(socket);
        socket.SetListener(&listener);
        socket.ConnectTls("127.0.0.1", server.serverPort(), c.accepted);
        ASSERT_TRUE(SpinUntil([&] { return !listener.events.empty(); })) << c.accepted;
        if (c.connects) {
            EXPECT_EQ(listener.events[0],
                      "connect 127.0.0.1 " + std::to_string(server.serverPort()));
            ASSERT_TRUE(SpinUntil([&] { return listener.data == "over tls"; }));
        } else {
            // The certificate report must stand alone, with no connect or error beside it. The
            // listener does not close the socket here, so the Closed state is the socket's own
            // doing.
            EXPECT_EQ(listener.events, (std::vector<std::string>{"certificate " + fingerprint}));
            EXPECT_FALSE(listener.problem.empty());
            EXPECT_EQ(socket.State(), SocketState::Closed);
        }
        socket.Close();
    }
}

// kestrune-cli connect --tls against the same kind of server: refused with the fingerprint
// named, then connected with --accept-fingerprint given in another spelling.
TEST(CliConnectTls, RefusesThenAcceptsTheGivenFingerprint) {
    if (!QSslSocket::supportsSsl()) {
        GTEST_SKIP() << "no TLS backend";
    }
    const TestCertificate made = MakeCertificate();
    ASSERT_TRUE(made.ok);
    QSslServer server;
    ASSERT_TRUE(ListenWithCertificate(server, made));
    QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, [&] {
        while (QTcpSocket* peer = server.nextPendingConnection()) {
            peer->write("secure hello\r\n");
            // Closes only after the pending bytes are written, so the greeting still gets out; the
            // program can then end because its connection has.
            peer->disconnectFromHost();
        }
    });
    std::string spelled;  // lower case, no colons
    for (const char c : made.fingerprint) {
        if (c != ':') {
            // The cast matters because tolower is undefined for negative char values. A
            // fingerprint starting "AB:CD" becomes "abcd".
            spelled.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        }
    }
    const std::string cli = std::string(KESTRUNE_BINARY_DIR) + "/bin/kestrune-cli";
    const std::string port = std::to_string(server.serverPort());
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string shown;
    };
    const Case cases[] = {
        {{"connect", "--tls", "127.0.0.1", port},
         1,
         "#Its SHA-256 fingerprint is " + made.fingerprint + "."},
        {{"connect", "--tls", "--accept-fingerprint", spelled, "127.0.0.1", port},
         0,
         "secure hello\n"},
    };
    for (const Case& c : cases) {
        test::ProcessResult run;
        std::atomic<bool> done = false;
        // RunProcess blocks until the program ends; called on this thread it would stop the server
        // from answering, and both would wait for each other.
        std::thread child([&] {
            run = test::RunProcess(cli, c.args, "");
            done = true;
        });
        // The server lives on this thread's event loop while the program runs.
        const bool ended = SpinUntil([&] { return done.load(); });
        // Joined before the assertion, because leaving the scope with a joinable thread would
        // terminate the test program. The join also makes the result safe to read here.
        child.join();
        ASSERT_TRUE(ended);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.out.find(c.shown), std::string::npos) << run.out;
    }
}

// The normal form is 32 upper-case pairs joined by colons, 95 characters in all. Bare lower-case
// hex is converted to it, and text already in that form comes back unchanged.
TEST(QtSocket, FingerprintSpellings) {
    const std::string hex(64, 'a');
    std::string colons;
    for (int i = 0; i < 32; ++i) {
        colons += (i ? ":" : "") + std::string("AA");
    }
    EXPECT_EQ(QtSocket::NormalFingerprint(hex), colons);
    EXPECT_EQ(QtSocket::NormalFingerprint(colons), colons);
    // Anything else yields an empty string: here 65 digits, and below the right length with two
    // letters that are not hex.
    EXPECT_EQ(QtSocket::NormalFingerprint(hex + "a"), "");
    EXPECT_EQ(QtSocket::NormalFingerprint("zz" + hex.substr(2)), "");
}

}  // namespace
}  // namespace kestrune
