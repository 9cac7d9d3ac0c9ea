#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/Deflater.h"
#include "support/ReflectingServer.h"
#include "support/RunProcess.h"
#include "support/ScriptedServer.h"
#include "support/TelnetdServer.h"

namespace kestrune {
namespace {

using test::RunProcess;
using test::ScriptedServer;

const std::string kCli = std::string(KESTRUNE_BINARY_DIR) + "/bin/kestrune-cli";
const std::string kData = KESTRUNE_TEST_DATA_DIR;

TEST(CliConnect, PlaysAgainstTheScriptedServer) {
    ScriptedServer server;
    // The server speaks only after the typed line, so the story has one order. IAC WILL ECHO must
    // then be answered with IAC DO ECHO.
    server.Expect("look\r\n")
        .Send("Welcome\r\n\x1b[1;31mRed\x1b[0m room\r\n\xff\xfb\x01")
        .Expect("\xff\xfd\x01")
        .Send("You see caf\xe9.\r\n")
        .Close();
    server.Start();
    const std::string port = std::to_string(server.port());
    const auto run = RunProcess(kCli, {"connect", "127.0.0.1", port}, "look\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(server.Failure(), "");
    // Each status line ends its own line, so the echoed command starts on a new one.
    EXPECT_EQ(run.out, "\n#Connecting to 127.0.0.1 port " + port +
                           ".\n#Connected to 127.0.0.1 port " + port +
                           ".\nlook\nWelcome\nRed room\nYou see "
                           "caf\xc3\xa9.\n\n#Connection closed.\n");
}

TEST(CliConnect, RunsTheSessionFilesRules) {
    ScriptedServer server;
    server.Expect("kill orc\r\n").Send("You are hungry.\r\n").Expect("eat bread\r\n").Close();
    server.Start();
    const auto run = RunProcess(
        kCli,
        {"connect", "--session", kData + "/Rules.xml", "127.0.0.1", std::to_string(server.port())},
        "k orc\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(server.Failure(), "") << run.out;
    EXPECT_NE(run.out.find("#Connection closed."), std::string::npos) << run.out;
}

// A server that offers everything a current game server does. Everything after its MCCP2 start
// is compressed: GMCP answered with Core.Hello and Core.Supports.Set from the session file,
// MSSP read, CHARSET UTF-8 agreed, MXP refused, and the prompt shown at once and handed to the
// module's OnPrompt, which reads the MSSP name and sends a command.
TEST(CliConnect, CurrentServerProtocolsOverMccp2) {
    const std::string iac = "\xff";
    const auto sb = [&](const std::string& body) { return iac + "\xfa" + body + iac + "\xf0"; };
    test::Deflater deflater;
    ScriptedServer server;
    server
        .Send(iac + "\xfb\x56" + iac + "\xfb\xc9" + iac + "\xfb\x46" + iac + "\xfb\x2a" + iac +
              "\xfb\x5b")
        .Expect(iac + "\xfe\x5b")  // the last answer: MXP refused
        .Send(sb("\x56") + deflater.Compress(sb("\x46\x01NAME\x02Test MUD\x01PLAYERS\x02"
                                                "3") +
                                             sb("\x2a\x01;ISO-8859-1;UTF-8") +
                                             sb("\xc9"
                                                "Char.Vitals {\"hp\":7}") +
                                             "Welcome\r\nhp> " + iac + "\xf9"))
        .Expect("look Test MUD at hp> \r\n")
        .Send(deflater.Compress("A room.\r\n", true) + "plain again\r\n")
        .Close();
    server.Start();
    const auto run = RunProcess(kCli,
                                {"connect", "--session", kData + "/Protocols.xml", "127.0.0.1",
                                 std::to_string(server.port())},
                                "");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(server.Failure(), "") << server.Received();
    const std::string version = KESTRUNE_VERSION;
    EXPECT_EQ(server.Received(), iac + "\xfd\x56" + iac + "\xfd\xc9" +
                                     sb("\xc9"
                                        "Core.Hello {\"client\":\"Kestrune\",\"version\":\"" +
                                        version + "\"}") +
                                     sb("\xc9"
                                        "Core.Supports.Set [\"Char 1\",\"Room 1\"]") +
                                     iac + "\xfd\x46" + iac + "\xfd\x2a" + iac + "\xfe\x5b" +
                                     sb("\x2a\x02UTF-8") +
                                     sb("\xc9"
                                        "Char.Ack {\"hp\":7}") +
                                     "look Test MUD at hp> \r\n");
    EXPECT_NE(run.out.find("Welcome\nhp> look Test MUD at hp> \nA room.\nplain again\n"),
              std::string::npos)
        << run.out;
}

// A server that acknowledges everything the client says: the client answers its opening, then
// the acknowledgements of its own answers change nothing and the exchange ends at once.
TEST(CliConnect, ReflectingServerCannotStartALoop) {
    test::ReflectingServer server;
    server.Start();
    const auto run = RunProcess(kCli, {"connect", "127.0.0.1", std::to_string(server.port())}, "");
    EXPECT_TRUE(server.Finish()) << server.failure();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The opening is answered (one round with negotiations), its reflection is not.
    EXPECT_EQ(server.rounds(), 1) << server.negotiations();
    EXPECT_GT(server.negotiations(), 0);
    EXPECT_LE(server.negotiations(), 28);  // at most one answer per request of the opening
    EXPECT_NE(run.out.find("#Connection closed."), std::string::npos) << run.out;
}

// Typed input is UTF-8 and goes out in the session's code page; input already in that code page
// (not UTF-8) goes out as it stands, its accented letters kept.
TEST(CliConnect, InputIsUtf8OrAlreadyTheCodePage) {
    ScriptedServer server;
    server.Expect("say caf\xe9 \x80\r\nsay caf\xe9 \x80\r\n").Close();
    server.Start();
    const auto run = RunProcess(
        kCli, {"connect", "--encoding", "windows-1252", "127.0.0.1", std::to_string(server.port())},
        "say caf\xc3\xa9 \xe2\x82\xac\nsay caf\xe9 \x80\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(server.Failure(), "") << server.Received();
}

// A line longer than the input bound (16 KiB) goes out in pieces, none lost; one of exactly the
// bound goes out whole.
TEST(CliConnect, OverlongInputLinesAreSentInPieces) {
    const std::string bound(16 * 1024, 'a');
    struct Case {
        std::string input, sent;
    } cases[] = {
        {bound + "aaa\nend\n", bound + "\r\naaa\r\nend\r\n"},
        {bound + "\nend\n", bound + "\r\nend\r\n"},
        {bound + "\r\nend\r\n", bound + "\r\nend\r\n"},
    };
    for (const auto& c : cases) {
        ScriptedServer server;
        server.Expect(c.sent).Close();
        server.Start();
        const auto run =
            RunProcess(kCli, {"connect", "127.0.0.1", std::to_string(server.port())}, c.input);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(server.Failure(), "");
        EXPECT_EQ(server.Received(), c.sent);
    }
}

TEST(CliConnect, CtrlCEndsTheSession) {
    ScriptedServer server;
    server.Send("Welcome\r\n");  // and then the server waits for ever
    server.Start();
    const std::string port = std::to_string(server.port());
    const auto run =
        RunProcess(kCli, {"connect", "127.0.0.1", port}, {}, std::chrono::seconds(20), "Welcome");
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Welcome\n\n#Connection closed."), std::string::npos) << run.out;
    EXPECT_TRUE(server.WaitClientClosed());
}

TEST(CliConnect, ReportsAnUnreachableServer) {
    std::string port;
    {
        ScriptedServer closed;
        port = std::to_string(closed.port());
    }
    const auto run = RunProcess(kCli, {"connect", "127.0.0.1", port});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("\n#Error: "), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "kestrune-cli: connect: could not connect to 127.0.0.1 port " + port + "\n");
    EXPECT_EQ(RunProcess(kCli, {"connect", "127.0.0.1"}).exitCode, 2);
    EXPECT_EQ(RunProcess(kCli, {"connect", "--size", "10x10", "h", "23"}).exitCode, 2);
}

TEST(CliConnect, TalksToBusyBoxTelnetd) {
    test::TelnetdServer telnetd(std::string(KESTRUNE_TOOLS_DIR) + "/busybox");
    if (!telnetd.Running()) {
        GTEST_SKIP() << telnetd.Error();
    }
    // The shell reports the window size that only the telnet negotiation (NAWS, RFC 1073) can have
    // told it: proof that telnetd's requests were answered. The typed line may reach the shell
    // before the size does (telnetd applies NAWS whenever it arrives), so the shell itself waits
    // until the terminal has a size, bounded in case it never comes.
    const auto run = RunProcess(
        kCli, {"connect", "--size", "100x30", "127.0.0.1", std::to_string(telnetd.port())},
        "i=0; while [ \"$(stty size)\" = \"0 0\" ] && [ $i -lt 400 ]; do sleep 0.05; "
        "i=$((i+1)); done; stty size; echo kestrune-$((6*7)); sleep 0.3; exit\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("#Connected to 127.0.0.1"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("30 100"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("kestrune-42"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("#Connection closed."), std::string::npos) << run.out;
}

}  // namespace
}  // namespace kestrune
