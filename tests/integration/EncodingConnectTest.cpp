#include <gtest/gtest.h>

#include <string>

#include "support/RunProcess.h"
#include "support/ScriptedServer.h"

// kestrune-cli connect against the scripted server in each session encoding: what the server's
// bytes show as, what bytes a typed line leaves as, `auto` turning to Windows-1252 once the
// server has sent a byte that is not UTF-8, CHARSET agreement, and a character split over reads.
namespace kestrune {
namespace {

using test::RunProcess;
using test::ScriptedServer;

const std::string kCli = std::string(KESTRUNE_BINARY_DIR) + "/bin/kestrune-cli";
const std::string kData = KESTRUNE_TEST_DATA_DIR;
const std::string kIac = "\xff";

std::string Sb(const std::string& body) {
    return kIac + "\xfa" + body + kIac + "\xf0";
}

std::string Connect(ScriptedServer& server, const std::vector<std::string>& options,
                    const std::string& input) {
    server.Start();
    std::vector<std::string> args = {"connect"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("127.0.0.1");
    args.push_back(std::to_string(server.port()));
    const auto run = RunProcess(kCli, args, input);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(server.Failure(), "") << server.Received() << "\n" << run.out;
    return run.out;
}

TEST(CliConnectEncoding, EachEncodingBothWays) {
    struct Case {
        const char* encoding;
        std::string serverBytes;
        std::string shown;  // UTF-8
        std::string typed;  // UTF-8
        std::string sent;
    };
    const Case cases[] = {
        {"utf-8", "caf\xc3\xa9 \xe2\x98\x83 \xf0\x9f\x90\x89\r\n",
         "caf\xc3\xa9 \xe2\x98\x83 \xf0\x9f\x90\x89\n", "say h\xc3\xa9llo \xe2\x98\x83",
         "say h\xc3\xa9llo \xe2\x98\x83\r\n"},
        {"auto", "caf\xc3\xa9 \xe2\x82\xac\r\n", "caf\xc3\xa9 \xe2\x82\xac\n",
         "say h\xc3\xa9llo \xe2\x82\xac", "say h\xc3\xa9llo \xe2\x82\xac\r\n"},
        {"windows-1252", "caf\xe9 \x80 \x93q\x94\r\n",
         "caf\xc3\xa9 \xe2\x82\xac \xe2\x80\x9cq\xe2\x80\x9d\n", "say h\xc3\xa9llo \xe2\x82\xac",
         "say h\xe9llo \x80\r\n"},
        {"iso-8859-1", "caf\xe9 \xa4 \xff\xff!\r\n", "caf\xc3\xa9 \xc2\xa4 \xc3\xbf!\n",
         "say h\xc3\xa9llo \xc2\xa4", "say h\xe9llo \xa4\r\n"},
        {"cp437", "\xc9\xcd\xbb caf\x82\r\n", "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 caf\xc3\xa9\n",
         "say h\xc3\xa9llo \xe2\x94\x80", "say h\x82llo \xc4\r\n"},
        // A byte 255 in the code page goes out doubled, as telnet wants a data byte 255.
        {"windows-1252", "ok\r\n", "ok\n", "say \xc3\xbf", "say \xff\xff\r\n"},
    };
    for (const Case& c : cases) {
        ScriptedServer server;
        server.Send(c.serverBytes).Expect(c.sent).Close();
        const std::string out = Connect(server, {"--encoding", c.encoding}, c.typed + "\n");
        EXPECT_NE(out.find(c.shown), std::string::npos) << c.encoding << "\n" << out;
        EXPECT_EQ(server.Received(), c.sent) << c.encoding;
    }
}

TEST(CliConnectEncoding, ACharacterTheEncodingCannotHoldRefusesTheWholeLine) {
    ScriptedServer server;
    server.Expect("say ok\r\n").Close();
    const std::string out =
        Connect(server, {"--encoding", "windows-1252"}, "say snow \xe2\x98\x83 and more\nsay ok\n");
    EXPECT_EQ(server.Received(), "say ok\r\n");
    EXPECT_NE(out.find("#The character \xe2\x98\x83 (U+2603) cannot be sent in windows-1252; "
                       "nothing was sent.\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("snow"), std::string::npos) << out;  // not echoed as if it had gone
}

// The session file's action answers "ready" with "café". In `auto` it leaves as UTF-8 until the
// server sends a byte that is not UTF-8, then as Windows-1252; MTTS's UTF-8 bit goes with it.
TEST(CliConnectEncoding, AutoTurnsToWindows1252AfterTheServersFirstOtherByte) {
    const std::string ttype = Sb("\x18\x01");
    ScriptedServer server;
    server.Send(kIac + "\xfd\x18" + ttype + ttype + ttype)
        .Expect(Sb(std::string("\x18\x00", 2) + "MTTS 271"))
        .Send("caf\xc3\xa9 ready\r\n")
        .Expect("caf\xc3\xa9\r\n")
        .Send("d\xe9j\xe0 ready\r\n")
        .Expect("caf\xe9\r\n")
        .Send(ttype)
        .Expect(Sb(std::string("\x18\x00", 2) + "MTTS 267"))
        .Close();
    const std::string out = Connect(server, {"--session", kData + "/Encoding.xml"}, "");
    EXPECT_NE(out.find("caf\xc3\xa9 ready\n"), std::string::npos) << out;
    EXPECT_NE(out.find("d\xc3\xa9j\xc3\xa0 ready\n"), std::string::npos) << out;
}

// Once CHARSET (RFC 2066) agrees on UTF-8, `auto` reads strict UTF-8 (a stray byte is U+FFFD,
// not a Windows-1252 letter) and keeps sending UTF-8.
TEST(CliConnectEncoding, CharsetAgreementFixesUtf8BothWays) {
    ScriptedServer server;
    server.Send(kIac + "\xfb\x2a")
        .Expect(kIac + "\xfd\x2a")
        .Send(Sb("\x2a\x01;ISO-8859-1;UTF-8"))
        .Expect(Sb("\x2a\x02UTF-8"))
        .Send("\xe9 ready\r\n")
        .Expect("caf\xc3\xa9\r\n")
        .Close();
    const std::string out = Connect(server, {"--session", kData + "/Encoding.xml"}, "");
    EXPECT_NE(out.find("\xef\xbf\xbd ready\n"), std::string::npos) << out;
}

// The server waits for the answer to its DO TTYPE between the halves of the snowman, so they
// arrive in two reads; a character still open when the server closes shows as cut short.
TEST(CliConnectEncoding, ACharacterSplitOverTwoReadsShowsWhole) {
    ScriptedServer server;
    server.Send("snow\xe2\x98" + kIac + "\xfd\x18")
        .Expect(kIac + "\xfb\x18")
        .Send("\x83man\r\nend\xe2\x98")
        .Close();
    const std::string out = Connect(server, {"--encoding", "utf-8"}, "");
    EXPECT_NE(out.find("snow\xe2\x98\x83man\nend\xef\xbf\xbd\n"), std::string::npos) << out;
    EXPECT_NE(out.find("#Connection closed."), std::string::npos) << out;
}

}  // namespace
}  // namespace kestrune
