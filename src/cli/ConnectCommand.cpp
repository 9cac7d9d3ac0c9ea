#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "base/text/Convert.h"
#include "cli/Commands.h"
#include "cli/SessionOptions.h"
#include "core/session/Session.h"
#include "core/terminal/Terminal.h"
#include "platform/net/QtSocket.h"
#include "platform/time/QtScheduler.h"

namespace kestrune::cli {

namespace {

constexpr const char* kHelp =
    "usage: kestrune-cli connect [--session FILE.xml] [--size COLSxROWS] [--encoding ENC]\n"
    "                            [--tls] [--accept-fingerprint SHA256] [--log FILE] [HOST PORT]\n"
    "A live session without a display. Each line of standard input is evaluated as the command\n"
    "box would hand it over; what the terminal shows goes to standard output. HOST PORT override\n"
    "the session file's connection. Ends when the connection closes or on Ctrl+C; the end of\n"
    "standard input only stops the reading. A session file's character name (login) is sent at\n"
    "the server's first name prompt; no password is kept. --tls connects with TLS and checks the\n"
    "certificate against the system's store; one that fails ends the attempt, naming the problem\n"
    "and its SHA-256 fingerprint, unless it is the one given with --accept-fingerprint (hex,\n"
    "colons optional). --encoding gives the bytes' encoding on the wire (auto, utf-8,\n"
    "windows-1252, iso-8859-1, cp437), overriding the session file's. --log FILE writes what the\n"
    "session shows to FILE: HTML with colours when FILE ends in .html, plain text otherwise.\n";

// Ctrl+C arrives as a signal; the handler only writes to a pipe, which the event loop watches.
int g_interruptPipe[2] = {-1, -1};

void OnInterrupt(int) {
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(g_interruptPipe[1], &byte, 1);
}

class InputReader;

class ConsoleObserver : public SessionObserver {
public:
    ConsoleObserver(QCoreApplication& app, InputReader& input) : m_app(app), m_input(input) {}

    void TerminalWritten(std::string_view plainText) override {
        std::fwrite(plainText.data(), 1, plainText.size(), stdout);
        std::fflush(stdout);
    }

    void ConnectionStateChanged(SocketState state) override {
        if (state == SocketState::Connected) {
            m_connected = true;
            startInput();
        } else if (state != SocketState::Connecting) {
            // The connection closed, failed, or could not be started.
            m_app.exit(m_connected ? 0 : 1);
        }
    }

    bool connected() const { return m_connected; }

private:
    void startInput();

    QCoreApplication& m_app;
    InputReader& m_input;
    bool m_connected = false;
};

// Hands complete lines of standard input to the session as the command box would (with CR LF); a
// last line without its line feed is sent when the input ends, and a line longer than
// kMaxInputLine is handed over in pieces of that size. Reading starts once the connection
// is up: a session queues nothing while disconnected, and piped commands must not be lost to the
// connect delay.
class InputReader {
public:
    static constexpr std::size_t kMaxInputLine = 16 * 1024;

    explicit InputReader(Session& session)
        : m_session(session), m_notifier(0, QSocketNotifier::Read) {
        m_notifier.setEnabled(false);
        QObject::connect(&m_notifier, &QSocketNotifier::activated, [this] { readSome(); });
    }

    void start() {
        if (!m_ended) {
            m_notifier.setEnabled(true);
        }
    }

private:
    void readSome() {
        char buffer[4096];
        const ssize_t n = ::read(0, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            return;
        }
        if (n <= 0) {
            m_ended = true;
            m_notifier.setEnabled(false);
            if (!m_pending.empty()) {
                sendLine(m_pending);
                m_pending.clear();
            }
            return;
        }
        m_pending.append(buffer, static_cast<std::size_t>(n));
        while (true) {
            const std::size_t lf = m_pending.find('\n');
            // A CR before the LF is no part of the line, so it does not count towards the bound.
            const bool whole = lf != std::string::npos &&
                               (lf <= kMaxInputLine ||
                                (lf == kMaxInputLine + 1 && m_pending[kMaxInputLine] == '\r'));
            if (whole) {
                std::string line = m_pending.substr(0, lf);
                m_pending.erase(0, lf + 1);
                if (!line.empty() && line.back() == '\r') {
                    line.pop_back();
                }
                sendLine(line);
            } else if (m_pending.size() > kMaxInputLine) {
                // Never cut before a UTF-8 continuation byte, so no character is split in two.
                std::size_t cut = kMaxInputLine;
                while (cut > 1 && (static_cast<unsigned char>(m_pending[cut]) & 0xC0) == 0x80) {
                    --cut;
                }
                sendLine(m_pending.substr(0, cut));
                m_pending.erase(0, cut);
            } else {
                break;
            }
        }
    }

    // A terminal types UTF-8, the core's own text; input that is not UTF-8 (a file in
    // Windows-1252, say) is read in that code page, rather than with its accented letters lost.
    void sendLine(const std::string& line) {
        m_session.EvaluateCommand(
            (text::IsUtf8(line) ? line : text::Windows1252ToUtf8(line)) + "\r\n", nullptr);
    }

    Session& m_session;
    QSocketNotifier m_notifier;
    std::string m_pending;
    bool m_ended = false;
};

void ConsoleObserver::startInput() {
    m_input.start();
}

}  // namespace

int runConnect(const Args& allArgs) {
    // The TLS options are connect's own; the rest are shared with the other subcommands.
    Args args;
    bool tls = false;
    std::string fingerprint;
    std::optional<std::string> logFile;
    for (std::size_t i = 0; i < allArgs.size(); ++i) {
        if (allArgs[i] == "--") {
            args.insert(args.end(), allArgs.begin() + static_cast<std::ptrdiff_t>(i),
                        allArgs.end());
            break;
        }
        if (allArgs[i] == "--tls") {
            tls = true;
        } else if (allArgs[i] == "--log") {
            if (i + 1 == allArgs.size() || allArgs[i + 1].empty()) {
                return fail("--log needs a file name", 2);
            }
            logFile = allArgs[++i];
        } else if (allArgs[i] == "--accept-fingerprint") {
            if (i + 1 == allArgs.size()) {
                return fail("--accept-fingerprint needs a value", 2);
            }
            fingerprint = QtSocket::NormalFingerprint(allArgs[++i]);
            if (fingerprint.empty()) {
                return fail("--accept-fingerprint takes a SHA-256 fingerprint in hex, not '" +
                                allArgs[i] + "'",
                            2);
            }
        } else {
            args.push_back(allArgs[i]);
        }
    }
    SessionOptions options;
    std::vector<std::string> positional;
    if (const int status = ParseSessionOptions(args, kHelp, options, positional); status >= 0) {
        return status;
    }
    if (positional.size() != 0 && positional.size() != 2) {
        return fail("HOST and PORT go together: give both or neither", 2);
    }

    int argc = 1;
    char name[] = "kestrune-cli";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    QtScheduler scheduler;
    Session session(std::make_unique<QtSocket>());
    session.SetScheduler(&scheduler);
    if (const int status = PrepareSession(session, options); status != 0) {
        return status;
    }
    if (positional.size() == 2) {
        const auto port = ParsePort(positional[1]);
        if (!port) {
            return fail("PORT must be a number from 1 to 65535, not '" + positional[1] + "'", 2);
        }
        session.Host = positional[0];
        session.Port = *port;
    }
    if (session.Host.empty()) {
        return fail("no host: give HOST PORT or a session file with a connection", 2);
    }
    if (tls) {
        session.Tls = true;
    }
    if (!fingerprint.empty()) {
        session.AcceptedFingerprint = fingerprint;
    }

    InputReader input(session);
    ConsoleObserver observer(app, input);
    session.SetObserver(&observer);

    if (::pipe2(g_interruptPipe, O_CLOEXEC) == 0) {
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        ::sigaction(SIGINT, &action, nullptr);
        ::sigaction(SIGTERM, &action, nullptr);
    }
    QSocketNotifier interrupt(g_interruptPipe[0], QSocketNotifier::Read);
    QObject::connect(&interrupt, &QSocketNotifier::activated, [&] {
        session.Disconnect();
        app.exit(0);
    });
    ::signal(SIGPIPE, SIG_IGN);

    // A log that cannot be written says so in a status line; the session runs on without it.
    if (logFile) {
        session.StartLog(*logFile, false);
    }
    session.Connect();
    const int status = session.State() == SocketState::Closed ? 1 : app.exec();
    // Every way out ends with a status line, and a status line ends its own line.
    session.SetObserver(nullptr);
    std::fflush(stdout);
    if (status != 0) {
        fail("could not connect to " + session.Host + " port " + std::to_string(session.Port));
    }
    return status;
}

}  // namespace kestrune::cli
