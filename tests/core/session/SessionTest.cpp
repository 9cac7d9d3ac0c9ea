#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "base/Error.h"
#include "core/commands/CommandHandler.h"
#include "core/commands/KeyBindingCollection.h"
#include "core/session/Session.h"
#include "core/session/SessionFileBinding.h"
#include "core/terminal/Terminal.h"
#include "support/ManualSocket.h"

namespace kestrune {
namespace {

// A socket that records every call as one line and raises its events when the test says so.
class FakeSocket : public test::ManualSocket {
public:
    std::vector<std::string>& calls;
    bool stalled = false;  // the peer reads nothing: what is sent stays waiting
    std::size_t waiting = 0;

    explicit FakeSocket(std::vector<std::string>& log) : calls(log) {}

    void Connect(const std::string& host, std::int32_t port) override {
        calls.push_back("connect " + host + " " + std::to_string(port));
        if (state != SocketState::Closed) {
            throw Error(40020, "Invalid operation at current state", "Socket");
        }
        state = SocketState::Connecting;
    }
    void ConnectTls(const std::string& host, std::int32_t port,
                    const std::string& accepted) override {
        Connect(host, port);
        calls.back() += " tls [" + accepted + "]";
    }
    void Close() override {
        calls.push_back("close");
        state = SocketState::Closed;
    }
    void SendData(std::string_view bytes) override {
        calls.push_back("send " + std::string(bytes));
        waiting += stalled ? bytes.size() : 0;
    }
    std::size_t BytesWaiting() const override { return waiting; }
};

// Everything the window would see, in order, as one story.
class RecordingObserver : public SessionObserver {
public:
    std::vector<std::string>& events;
    std::optional<std::string> saveAnswer;
    explicit RecordingObserver(std::vector<std::string>& log) : events(log) {}
    void TerminalWritten(std::string_view plainText) override {
        events.push_back("shown " + std::string(plainText));
    }
    void CaptionChanged(const std::string& caption) override {
        events.push_back("caption " + caption);
    }
    void ConnectionStateChanged(SocketState state) override {
        events.push_back("state " + std::to_string(static_cast<int>(state)));
    }
    void LayoutRequested() override { events.push_back("layout"); }
    std::optional<std::string> ChooseSaveFileName(const std::string& title,
                                                  const std::string& fileName) override {
        events.push_back("dialog " + title + " [" + fileName + "]");
        return saveAnswer;
    }
};

struct Fixture {
    std::vector<std::string> log;
    FakeSocket* socket;
    std::unique_ptr<Session> session;
    RecordingObserver observer{log};

    Fixture() {
        auto owned = std::make_unique<FakeSocket>(log);
        socket = owned.get();
        session = std::make_unique<Session>(std::move(owned));
        session->SetObserver(&observer);
        session->Host = "mud.example.org";
        session->Port = 4000;
    }
    void Connected() {
        session->Connect();
        socket->Accept();
        log.clear();
    }
};

TEST(SessionConnection, StatusLinesFollowTheSocket) {
    Fixture f;
    f.session->Connect();
    f.socket->Accept();
    f.session->Connect();  // refused: the open connection stays
    f.socket->PeerCloses();
    f.session->Connect();  // the session can connect again
    f.socket->Fail("Connection refused");
    EXPECT_EQ(f.log, (std::vector<std::string>{
                         "shown \n#Connecting to mud.example.org port 4000.\n",
                         "connect mud.example.org 4000",
                         "state 6",
                         "shown #Connected to 127.0.0.1 port 4000.\n",
                         "state 7",
                         "shown #Connecting to mud.example.org port 4000.\n",
                         "connect mud.example.org 4000",
                         "shown #Error connecting to mud.example.org port 4000.\n#Invalid "
                         "operation at current state\n",
                         "state 7",
                         "shown #Connection closed.\n",
                         "close",
                         "state 0",
                         "shown #Connecting to mud.example.org port 4000.\n",
                         "connect mud.example.org 4000",
                         "state 6",
                         "shown #Error: Connection refused.\n",
                         "close",
                         "state 0",
                     }));
}

TEST(SessionConnection, DisconnectShowsTheCloseWithoutTheSocketsEvent) {
    Fixture f;
    f.Connected();
    f.session->Disconnect();
    EXPECT_EQ(f.log, (std::vector<std::string>{"close", "shown #Connection closed.\n", "close",
                                               "state 0"}));
}

TEST(SessionConnection, WithoutASocketConnectReportsAndStaysUsable) {
    std::vector<std::string> log;
    RecordingObserver observer(log);
    Session session;
    session.SetObserver(&observer);
    session.Host = "h";
    session.Connect();
    session.EvaluateCommand("look\r\n");
    EXPECT_EQ(log, (std::vector<std::string>{
                       "shown \n#Connecting to h port 23.\n",
                       "shown #Error connecting to h port 23.\n#No network connection is "
                       "available.\n",
                       "state 0", "shown look\n"}));
}

TEST(SessionPipeline, ActionsSeePlainTextAndStatusLinesNeverMatch) {
    Fixture f;
    f.session->CmdHandler().Actions().Add("ab", "ab", "seen\r\n", false, true, false);
    f.session->CmdHandler().Actions().Add("closed", "Connect", "wrong\r\n", false, true, false);
    f.session->Connect();
    f.socket->Accept();
    f.socket->Arrive("a\x1b[31mb\r\n");
    // "#Connected to" reached the terminal while connected, yet the action on "Connect" stayed
    // silent; the chunk reached the actions without its escape sequence and carriage return.
    EXPECT_EQ(f.log,
              (std::vector<std::string>{"shown \n#Connecting to mud.example.org port 4000.\n",
                                        "connect mud.example.org 4000", "state 6",
                                        "shown #Connected to 127.0.0.1 port 4000.\n", "state 7",
                                        "shown ab\n", "shown seen\n", "send seen\r\n"}));
}

TEST(SessionPipeline, AChunkLongerThanTheActionBufferFiresEveryMatchInTextOrder) {
    // One read of 16 KiB, eight times the buffer; the lines do not line up with any piece, so
    // some matches cross a piece boundary.
    Fixture f;
    f.session->CmdHandler().Actions().Add("loot", "You see item (\\d+)\\.", "get %1\r\n", false,
                                          true, false);
    f.Connected();
    std::string chunk;
    std::vector<std::string> expected;
    for (int i = 0; chunk.size() < 16 * 1024 - 40; ++i) {
        chunk += "You see item " + std::to_string(i) + ". A rat squeaks.\r\n";
        expected.push_back("send get " + std::to_string(i) + "\r\n");
    }
    f.socket->Arrive(chunk);
    std::vector<std::string> sent;
    for (const std::string& event : f.log) {
        if (event.rfind("send ", 0) == 0) {
            sent.push_back(event);
        }
    }
    EXPECT_EQ(sent.size(), expected.size());
    EXPECT_EQ(sent, expected);
}

// As above with characters that take two and three bytes once decoded: the pieces are 1024
// characters, so none is cut and every match is still found.
TEST(SessionPipeline, ALongChunkOfAccentedTextGoesToTheActionsInWholeCharacters) {
    Fixture f;
    f.session->CmdHandler().Actions().Add("loot", "\u00e9tag\u00e8re (\\d+) \u20ac", "get %1\r\n",
                                          false, true, false);
    f.Connected();
    std::string chunk;
    std::vector<std::string> expected;
    for (int i = 0; chunk.size() < 16 * 1024 - 40; ++i) {
        chunk += "Une \xe9tag\xe8re " + std::to_string(i) + " \x80\xe9\xe9\x80\r\n";
        expected.push_back("send get " + std::to_string(i) + "\r\n");
    }
    f.socket->Arrive(chunk);
    std::vector<std::string> sent;
    for (const std::string& event : f.log) {
        if (event.rfind("send ", 0) == 0) {
            sent.push_back(event);
        }
    }
    EXPECT_EQ(sent, expected);
}

TEST(SessionPipeline, OwnTextBetweenTheHalvesOfASplitSequenceLeavesItIntact) {
    // The read ends inside a colour sequence; an action's echo and a status line are written
    // before the rest arrives.
    Fixture f;
    f.session->CmdHandler().Actions().Add("loot", "You see (\\w+) number 17", "get %1\r\n", false,
                                          true, false);
    f.session->CmdHandler().Actions().Add("first", "^xx", "get\r\n", false, true, false);
    f.Connected();
    f.socket->Arrive("xx\r\nYou see \x1b[1;3");
    f.socket->Fail("slow");
    f.socket->state = SocketState::Connected;
    f.socket->Arrive("3mgold\x1b[0m number 17\r\n");
    EXPECT_EQ(f.log, (std::vector<std::string>{"shown xx\nYou see ", "shown get\n", "send get\r\n",
                                               "shown \n#Error: slow.\n", "close", "state 0",
                                               "shown gold number 17\n", "shown get gold\n",
                                               "send get gold\r\n"}));
}

TEST(SessionPipeline, SubstitutesRewriteTheRawChunkBeforeTheTerminal) {
    Fixture f;
    // \a matches one escape sequence: red becomes green before the terminal sees it.
    f.session->CmdHandler().Substitutes().Add("red", "\\a", "\x1b[32m", false, true, false);
    f.Connected();
    f.socket->Arrive("\x1b[31mX");
    const Terminal& terminal = f.session->Terminal();
    const CellPosition cursor = terminal.Cursor();
    EXPECT_EQ(terminal.LiveCell(cursor.row, cursor.column - 1).ch, 'X');
    EXPECT_EQ(terminal.LiveCell(cursor.row, cursor.column - 1).Attribute() & 0x0F, 2);
}

TEST(SessionPipeline, TelnetCommandsAreTakenOutBeforeTheSubstitutes) {
    Fixture f;
    f.session->CmdHandler().Substitutes().Add("ab", "ab", "X", false, true, false);
    f.Connected();
    // IAC AYT between the letters: answered, and the substitute sees "ab" as one text.
    f.socket->Arrive(
        "a\xff\xf6"
        "b");
    EXPECT_EQ(f.log, (std::vector<std::string>{"send \xff\xf1", "shown X"}));
}

// What the program or a script writes to the terminal leaves the connection's state alone: a
// telnet command in it is taken out but not carried out, and a command or an escape sequence the
// server left unfinished is finished by the server's next bytes, not by the local text.
TEST(SessionPipeline, LocalOutputLeavesTheServersStreamAlone) {
    Fixture f;
    f.Connected();
    f.session->Terminal().AddToAnsiBuffer("\xff\xfb\x01");
    EXPECT_TRUE(f.session->Terminal().LocalEcho());
    f.socket->Arrive("a\xff");
    f.session->AddToAnsiBuffer("!b");
    f.socket->Arrive("\xfb\x01");
    EXPECT_FALSE(f.session->Terminal().LocalEcho());
    EXPECT_EQ(f.log,
              (std::vector<std::string>{"shown a", "shown !b", "send \xff\xfd\x01", "shown "}));
}

// A colour code split over two reads: the echo of a command and a status line between the halves
// are shown whole and in their own colour, and the server's text after them is red.
TEST(SessionPipeline, SplitServerSequenceResumesAfterLocalOutput) {
    Fixture f;
    f.Connected();
    f.socket->Arrive("\r\n\x1b[3");
    Terminal& terminal = f.session->Terminal();
    const std::int32_t row = terminal.Cursor().row;
    f.session->EvaluateCommand("look\r\n");
    f.session->AddToAnsiBuffer("#Status.\r\n");
    f.socket->Arrive("1mRED");
    EXPECT_EQ(terminal.LiveRowText(row), "look");
    EXPECT_EQ(terminal.LiveRowText(row + 1), "#Status.");
    EXPECT_EQ(terminal.LiveRowText(row + 2), "RED");
    const std::uint8_t plain = terminal.LiveCell(row, 0).Attribute();
    EXPECT_EQ(terminal.LiveCell(row + 1, 0).Attribute(), plain);
    EXPECT_NE(terminal.LiveCell(row + 2, 0).Attribute(), plain);
    // Each stream keeps its own colour: the script's green lasts into its next write, the
    // server's text between is in the server's colour.
    f.socket->Arrive("\x1b[0m");
    f.session->AddToAnsiBuffer("\x1b[32mgreen ");
    f.socket->Arrive("server");
    f.session->AddToAnsiBuffer("still green");
    const std::uint8_t green = terminal.LiveCell(row + 2, 3).Attribute();
    EXPECT_NE(green, plain);
    EXPECT_EQ(terminal.LiveCell(row + 2, 9).Attribute(), plain);   // "server"
    EXPECT_EQ(terminal.LiveCell(row + 2, 20).Attribute(), green);  // "still green"
}

TEST(SessionConnection, ClosedInsideASubnegotiationStillSaysSo) {
    Fixture f;
    f.Connected();
    f.socket->Arrive("bye\xff\xfa\x18");
    f.socket->PeerCloses();
    EXPECT_EQ(f.log, (std::vector<std::string>{"shown bye", "shown \n#Connection closed.\n",
                                               "close", "state 0"}));
}

TEST(SessionConnection, CorruptCompressedStreamIsNamedAndCloses) {
    Fixture f;
    f.Connected();
    f.socket->Arrive("text\xff\xfb\x56\xff\xfa\x56\xff\xf0not zlib at all");
    ASSERT_EQ(f.log.size(), 5u);
    EXPECT_EQ(f.log[0], "send \xff\xfd\x56");
    EXPECT_EQ(f.log[1], "shown text");
    EXPECT_TRUE(f.log[2].starts_with("shown \n#The server's compressed data is corrupt ("));
    EXPECT_TRUE(f.log[2].ends_with("); the connection was closed.\n"));
    EXPECT_EQ(f.log[3], "close");
    EXPECT_EQ(f.log[4], "state 0");
}

// A prompt (text ended by GA or EOR) is shown at once; the echo of a command follows it on its
// line, and without one the server's next text starts a new line.
TEST(SessionPrompts, ServerTextAfterAPromptStartsANewLine) {
    Fixture f;
    f.Connected();
    Terminal& terminal = f.session->Terminal();
    f.socket->Arrive("\r\nhp> \xff\xf9");
    const std::int32_t row = terminal.Cursor().row;
    EXPECT_EQ(terminal.LiveRowText(row), "hp>");
    f.socket->Arrive("You rest.\r\nhp> \xff\xf9");
    f.session->EvaluateCommand("look\r\n");
    f.socket->Arrive("A room.\r\n");
    f.socket->Arrive("\r\nno prompt");
    EXPECT_EQ(terminal.LiveRowText(row + 1), "You rest.");
    EXPECT_EQ(terminal.LiveRowText(row + 2), "hp> look");
    EXPECT_EQ(terminal.LiveRowText(row + 3), "A room.");
    EXPECT_EQ(terminal.LiveRowText(row + 4), "");
    EXPECT_EQ(terminal.LiveRowText(row + 5), "no prompt");
}

TEST(SessionGmcp, HelloAndSupportsWhenAgreed) {
    Fixture f;
    f.session->GmcpSupports = "Char 1, Room 1 ,";
    f.Connected();
    f.session->SendGMCP("Core.Ping", "");  // not agreed yet: nothing goes out
    f.socket->Arrive("\xff\xfb\xc9");
    const std::string version = KESTRUNE_VERSION;
    EXPECT_EQ(f.log, (std::vector<std::string>{
                         "send \xff\xfd\xc9",
                         "send \xff\xfa\xc9" +
                             std::string("Core.Hello {\"client\":\"Kestrune\",\"version\":\"") +
                             version + "\"}\xff\xf0",
                         "send \xff\xfa\xc9" +
                             std::string("Core.Supports.Set [\"Char 1\",\"Room 1\"]\xff\xf0"),
                         "shown "}));
}

// A server that stops reading: the session sends up to 1 MB, then says so once and closes.
TEST(SessionConnection, AtMostOneMegabyteWaitsToBeSent) {
    Fixture f;
    f.Connected();
    f.socket->stalled = true;
    const std::string command(1000, 'x');
    int sent = 0;
    while (f.session->IsConnected() && sent < 2000) {
        f.session->EvaluateCommand(command);
        ++sent;
    }
    EXPECT_EQ(sent, 1049);  // 1048 commands of 1000 bytes fit in 1 MB, the next does not
    EXPECT_EQ(f.socket->waiting, 1048000u);
    const auto message =
        std::find(f.log.begin(), f.log.end(),
                  "shown \n#The server stopped reading; the connection was closed.\n");
    ASSERT_NE(message, f.log.end());
    EXPECT_EQ(std::vector<std::string>(message + 1, f.log.end()),
              (std::vector<std::string>{"close", "state 0"}));
}

// Output and typed keys bring a scrolled-back view to the live screen only when asked to.
// Without the jump, a new line moves the view one line further back, so it keeps showing the
// same lines.
TEST(SessionPipeline, JumpOptionsReturnTheViewToTheLiveScreen) {
    // Scrolled back, a view of 25 rows is split and its lower part shows the output live, so
    // "jump on output" leaves the upper part where it is; a view too short to split jumps.
    struct Case {
        bool jumpOnOutput, jumpOnKeyPressed;
        std::int32_t rows;
        std::int32_t afterOutput, afterKey;
    };
    const Case cases[] = {{false, false, 25, -6, -5},
                          {true, false, 25, -6, -5},
                          {true, false, 5, 0, -5},
                          {false, true, 25, -6, 0}};
    for (const auto& c : cases) {
        Fixture f;
        f.session->JumpOnOutput = c.jumpOnOutput;
        f.session->JumpOnKeyPressed = c.jumpOnKeyPressed;
        f.session->Terminal().SetScreenSize(80, c.rows);
        f.Connected();
        f.socket->Arrive(std::string(40, '\n'));
        Terminal& terminal = f.session->Terminal();
        terminal.SetScrollValue(-5);
        f.socket->Arrive("more\r\n");
        EXPECT_EQ(terminal.ScrollValue(), c.afterOutput);
        terminal.SetScrollValue(-5);
        f.session->TerminalKeyPressed('x');
        EXPECT_EQ(terminal.ScrollValue(), c.afterKey);
    }
}

TEST(SessionCommands, EchoAndSendFollowLocalEchoAndConnection) {
    Fixture f;
    f.session->CmdHandler().WalkLetters = "nsewud";
    f.session->EvaluateCommand("2n\r\n");
    // Disconnected: the expansion is shown, nothing is sent, and nothing waits for the connection.
    EXPECT_EQ(f.log, (std::vector<std::string>{"shown n\nn\n"}));
    f.Connected();
    f.session->EvaluateCommand("look\r\n");
    // The server takes over the echo (IAC WILL ECHO); the answer goes out at once.
    f.socket->Arrive("\xff\xfb\x01");
    f.session->EvaluateCommand("secret\r\n");
    EXPECT_EQ(f.log, (std::vector<std::string>{"shown look\n", "send look\r\n", "send \xff\xfd\x01",
                                               "shown ", "send secret\r\n"}));
}

TEST(SessionCommands, TypedCharactersAndKeyBindingsBypassOrUseTheRules) {
    Fixture f;
    f.session->CmdHandler().Aliases().Add("x", "^x$", "expanded\r\n", false, true, false);
    f.session->KeyBindings().Add(112, 0, "x\r\n");
    f.Connected();
    f.session->TerminalKeyPressed('x');
    f.session->TerminalKeyPressed(13);
    EXPECT_FALSE(f.session->KeyDown(113, 0));
    EXPECT_TRUE(f.session->KeyDown(112, 0));
    EXPECT_EQ(f.log, (std::vector<std::string>{"shown x", "send x", "shown \n", "send \n",
                                               "shown expanded\n", "send expanded\r\n"}));
}

// The server's bytes, not UTF-8 here, reach the screen, the substitutes and the actions as their
// Windows-1252 characters (UTF-8 inside), and from then on `auto` sends Windows-1252: a line with
// a character the code page lacks is refused whole, with a status line. A typed character
// arrives a UTF-8 byte at a time and leaves once it is whole.
TEST(SessionStream, TextIsDecodedAfterTheTelnetLayerAndEncodedAtTheSendEdge) {
    Fixture f;
    f.session->CmdHandler().Substitutes().Add("s", "caf\u00e9", "caf\u00e9 \u2603", false, true,
                                              true);
    f.session->CmdHandler().Actions().Add("a", "\u20ac(\\d)", "pay %1 \u20ac\r\n", false, true,
                                          false);
    f.Connected();
    f.socket->Arrive(
        "caf\xe9 \x80"
        "5\xff\xfb\x01\r\n");
    f.session->EvaluateCommand("say h\u00e9llo w\u00f6rld \u2603\r\n");
    f.session->TerminalKeyPressed(0xC3);
    f.session->TerminalKeyPressed(0xA9);
    EXPECT_EQ(f.log,
              (std::vector<std::string>{
                  "send \xff\xfd\x01", "shown caf\u00e9 \u2603 \u20ac5\n", "send pay 5 \x80\r\n",
                  "shown \n#The character \u2603 (U+2603) cannot be sent in windows-1252; "
                  "nothing was sent.\n",
                  "send \xe9"}));
}

std::string TempFile(const std::string& name) {
    return "/tmp/kestrune-session-" + std::to_string(::getpid()) + "-" + name;
}

class RecordingRecent : public RecentSessionsSink {
public:
    std::vector<std::string> added;
    void Add(const std::string& fileName, const std::string& sessionName) override {
        added.push_back(fileName + " " + sessionName);
    }
};

TEST(SessionSave, AsksForANameOnlyWhenNeededAndRecordsTheFile) {
    Fixture f;
    RecordingRecent recent;
    f.session->SetRecentSessions(&recent);
    f.session->SetSessionName("Mud");
    f.log.clear();

    EXPECT_FALSE(f.session->Save(false));  // cancelled
    f.observer.saveAnswer = "";
    EXPECT_FALSE(f.session->Save(false));  // no name chosen
    const std::string path = TempFile("save.xml");
    f.observer.saveAnswer = path;
    EXPECT_TRUE(f.session->Save(false));
    EXPECT_TRUE(f.session->Save(false));  // the name is known now: no dialog
    EXPECT_EQ(f.log, (std::vector<std::string>{"dialog Save 'Mud' As ... []",
                                               "dialog Save 'Mud' As ... []",
                                               "dialog Save 'Mud' As ... []"}));
    EXPECT_EQ(recent.added, (std::vector<std::string>{path + " Mud", path + " Mud"}));
    EXPECT_EQ(f.session->FileName, path);
    std::remove(path.c_str());

    f.session->FileName = TempFile("missing-folder/x.xml");
    try {
        f.session->Save(false);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.number, static_cast<std::int32_t>(0x80040066));
    }
}

// The whole session through its file: rules, modules, bindings, terminal and command box.
TEST(SessionSave, SessionRoundTripsThroughItsFile) {
    Session original;
    CommandHandler& cmd = original.CmdHandler();
    cmd.Aliases().Add("k", "k", "kill %1\r\n", false, true, true);
    cmd.Actions().Add("a&<\"", "You <hunger>", "eat\r\nsleep\r\n", true, false, false);
    cmd.Substitutes().Add("s", "x]]>y", "say ]]> here", false, true, true);
    cmd.WalkLetters = "nsewud";
    cmd.WalkLettersEnabled = false;
    original.Script().AddModule("main", "%SessionPath%/main.krs", false);
    original.KeyBindings().Add(112, 6, "look\r\n");
    original.KeyBindings().Add('Q', 0, "quit");
    original.Terminal().SetColor(1, 0x0000FF);
    original.Terminal().DefaultColor = 3;
    original.Terminal().TabWidth = 4;
    original.Terminal().SetFont("DejaVu Sans Mono", 11, true);
    original.SetCmdBoxBackColor(0x80000005);
    original.SetCmdBoxHeight(1500);
    original.JumpOnOutput = true;
    original.SetSessionName("Mud");
    original.Host = "mud.example.org";
    original.Port = 4000;

    const std::string path = TempFile("roundtrip.xml");
    ASSERT_TRUE(SaveSessionFile(path, original));
    Session loaded;
    ASSERT_TRUE(LoadSessionFile(path, loaded));
    const std::string again = TempFile("again.xml");
    ASSERT_TRUE(SaveSessionFile(again, loaded));

    auto bytes = [](const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(bytes(path), bytes(again));
    EXPECT_EQ(loaded.CmdHandler().Actions().Item(0).Name(), "a&<\"");
    EXPECT_EQ(loaded.CmdHandler().Substitutes().Item(0).Command(), "say ]]> here");
    EXPECT_EQ(loaded.CmdBox().backColor, 0x000005u);
    EXPECT_EQ(loaded.Terminal().Color(1), 0x0000FFu);
    EXPECT_EQ(loaded.Port, 4000);
    EXPECT_EQ(loaded.Script().Module(0).fileName, "%SessionPath%/main.krs");
    std::remove(path.c_str());
    std::remove(again.c_str());
}

}  // namespace
}  // namespace kestrune

namespace kestrune {
namespace {

// tls="yes" and the GMCP packages survive a save and a load; a session without them writes
// neither, so older files and their readers are unaffected.
TEST(SessionFile, TlsAndGmcpSupportsRoundTrip) {
    const std::string file = "/tmp/kestrune-session-" + std::to_string(::getpid()) + "-tls.xml";
    for (const bool set : {true, false}) {
        Session saved;
        saved.SetSessionName("secure");
        saved.Host = "mud.example.org";
        saved.Tls = set;
        saved.GmcpSupports = set ? "Char 1, Room 1" : "";
        ASSERT_TRUE(SaveSessionFile(file, saved));
        std::ifstream in(file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(text.find("tls=\"yes\"") != std::string::npos, set);
        EXPECT_EQ(text.find("<gmcp supports=\"Char 1, Room 1\"/>") != std::string::npos, set);
        Session loaded;
        ASSERT_TRUE(LoadSessionFile(file, loaded));
        EXPECT_EQ(loaded.Tls, set);
        EXPECT_EQ(loaded.GmcpSupports, saved.GmcpSupports);
    }
    std::remove(file.c_str());
}

// The echo's own colour is written as #RRGGBB only when set; a value that is no colour is
// ignored and leaves the echo as it was.
TEST(SessionFile, EchoColorIsStoredOnlyWhenSet) {
    const std::string file = "/tmp/kestrune-session-" + std::to_string(::getpid()) + "-echo.xml";
    for (const std::optional<std::uint32_t> color :
         {std::optional<std::uint32_t>(0x0060D7FF), std::optional<std::uint32_t>()}) {
        Session saved;
        saved.EchoColor = color;
        ASSERT_TRUE(SaveSessionFile(file, saved));
        std::ifstream in(file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(text.find("<EchoColor value=\"#FFD760\"/>") != std::string::npos,
                  color.has_value());
        EXPECT_EQ(text.find("EchoColor") != std::string::npos, color.has_value());
        Session loaded;
        ASSERT_TRUE(LoadSessionFile(file, loaded));
        EXPECT_EQ(loaded.EchoColor, color);
    }
    for (const char* bad : {"FFD760", "#FFD76", "#GGD760", ""}) {
        SCOPED_TRACE(bad);
        std::ofstream(file) << "<savefile><options><EchoColor value=\"" << bad
                            << "\"/></options></savefile>";
        Session loaded;
        ASSERT_TRUE(LoadSessionFile(file, loaded));
        EXPECT_FALSE(loaded.EchoColor);
    }
    std::remove(file.c_str());
}

TEST(SessionCommands, EchoTakesItsOwnColourOnlyWhenOneIsSet) {
    for (const bool set : {false, true}) {
        SCOPED_TRACE(set);
        Session session;
        session.Terminal().Write("\x1b[32mserver\r\n");
        if (set) {
            session.EchoColor = 0x0060D7FF;  // #FFD760
        }
        session.EvaluateCommand("look\r\n");
        session.Terminal().Write("more\r\n");
        // The echo in its colour, and neither the server's colour nor its next text changed.
        // Unset, the echo is in the program's own default colour, 7.
        EXPECT_EQ(session.Terminal().LiveRowStyles(1),
                  set ? "0-3:#ffd760/0/- 4-79:0/0/-" : "0-3:7/0/- 4-79:0/0/-");
        EXPECT_EQ(session.Terminal().LiveRowStyles(2), "0-3:2/0/- 4-79:0/0/-");
    }
}

TEST(SessionConnection, TlsSessionConnectsWithTlsAndNamesARefusedCertificate) {
    std::vector<std::string> log;
    auto owned = std::make_unique<FakeSocket>(log);
    FakeSocket* socket = owned.get();
    Session session(std::move(owned));
    RecordingObserver observer(log);
    session.SetObserver(&observer);
    session.Host = "mud.example.org";
    session.Port = 4000;
    session.Tls = true;
    session.AcceptedFingerprint = "AB:CD";
    session.Connect();
    EXPECT_EQ(log[1], "connect mud.example.org 4000 tls [AB:CD]");
    log.clear();
    socket->listener->OnSocketCertificate("12:34", "The certificate is self-signed, and untrusted");
    EXPECT_EQ(log, (std::vector<std::string>{
                       "shown #The certificate of mud.example.org port 4000 failed the check: "
                       "The certificate is self-signed, and untrusted.\n#Its SHA-256 fingerprint "
                       "is 12:34.\n#Warning: this is not the certificate trusted before (AB:CD).\n",
                       "close", "state 0"}));
    // Without a fingerprint of its own, the session asks its window for the stored one.
    struct Pins : RecordingObserver {
        using RecordingObserver::RecordingObserver;
        std::string TrustedFingerprint(const std::string& host, std::int32_t port) override {
            events.push_back("pin? " + host + ":" + std::to_string(port));
            return "EF:01";
        }
    } pins(log);
    session.SetObserver(&pins);
    session.AcceptedFingerprint.clear();
    log.clear();
    session.Connect();
    EXPECT_EQ(log[1], "pin? mud.example.org:4000");
    EXPECT_EQ(log[2], "connect mud.example.org 4000 tls [EF:01]");
}

}  // namespace
}  // namespace kestrune
