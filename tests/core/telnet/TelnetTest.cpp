/*
 * Tests the telnet layer, alone and under a terminal: option negotiation, subnegotiations,
 * compression and the out-of-band protocols. Bytes from the server go in through Feed or Receive;
 * commands are taken out, replies leave through an observer, and the remaining data goes on to the
 * terminal. Much of it checks stream order, since a reply must leave before the data behind it is
 * handled. Negotiation state lasts across calls, so commands may be cut anywhere, until Reset
 * begins a new connection.
 */
#include <gtest/gtest.h>

#include "../terminal/TerminalFixture.h"
#include "support/Deflater.h"

namespace kestrune::test {
namespace {

// Kept as int because Bytes takes them in lists with plain numbers. WILL, WONT, DO and DONT are
// the consecutive values 251 to 254, which the reflecting-server test uses as a range.
constexpr int IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, GA = 249,
              AYT = 246, BRK = 243, NOP = 241, SE = 240;

// Chunks from the server, and every reply the terminal raised, in order.
struct TelnetCase {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<std::string> replies;
    // The state expected after the last chunk, not after each one.
    bool localEcho = true;
    // Shown text, one entry per chunk, with "" for a chunk that held nothing but commands. Left
    // empty, the text is not checked.
    std::vector<std::string> texts = {};
    int columns = 80;
    int rows = 25;
};

// Found by GoogleTest when a case fails; it then prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const TelnetCase& c, std::ostream* os) {
    *os << c.name;
}

class Telnet : public testing::TestWithParam<TelnetCase> {};

TEST_P(Telnet, Transcript) {
    const TelnetCase& c = GetParam();
    TerminalFixture t(c.columns, c.rows);
    t.FeedAll(c.chunks);
    EXPECT_EQ(t.replies, c.replies);
    // The layer and the terminal each hold an echo flag. Checking both shows that a change
    // negotiated in the layer reaches the terminal.
    EXPECT_EQ(t.telnet.LocalEcho(), c.localEcho);
    EXPECT_EQ(t.vt.LocalEcho(), c.localEcho);
    if (!c.texts.empty()) {
        EXPECT_EQ(t.texts, c.texts);
    }
}

// An option is answered when its state changes, not on each request, so repeats in these cases add
// no reply. Window sizes go out as two bytes per dimension, high byte first: 100 by 40 is 0 100 0
// 40. A 255 inside must be doubled, so 80 by 255 is 0 80 0 255 255. The first byte of a
// subnegotiation body tells a request, 1, from an answer, 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, Telnet,
    testing::Values(
        TelnetCase{"WillEchoThenWontEcho",
                   {Bytes({IAC, WILL, 1}), Bytes({IAC, WONT, 1})},
                   {Bytes({IAC, DO, 1}), Bytes({IAC, DONT, 1})}},
        TelnetCase{
            "WillEchoTurnsLocalEchoOff", {Bytes({IAC, WILL, 1})}, {Bytes({IAC, DO, 1})}, false},
        TelnetCase{"RepeatedOfferIsNotAnsweredAgain",
                   {Bytes({IAC, WILL, 1, IAC, WILL, 1, IAC, WILL, 3, IAC, WILL, 3})},
                   {Bytes({IAC, DO, 1}), Bytes({IAC, DO, 3})},
                   false},
        TelnetCase{"WontEchoWhileOffIsNotAnswered", {Bytes({IAC, WONT, 1, IAC, WONT, 1})}, {}},
        TelnetCase{"OtherWillRefusedOnce",
                   {Bytes({IAC, WILL, 200}), Bytes({IAC, WILL, 200}), Bytes({IAC, WONT, 200})},
                   {Bytes({IAC, DONT, 200})}},
        TelnetCase{"DoEcho", {Bytes({IAC, DO, 1})}, {Bytes({IAC, WILL, 1})}},
        TelnetCase{
            "DontEchoWhileOffIsNotAnsweredButStopsTheEcho", {Bytes({IAC, DONT, 1})}, {}, false},
        TelnetCase{"DoEchoThenDontEcho",
                   {Bytes({IAC, DO, 1, IAC, DO, 1, IAC, DONT, 1, IAC, DONT, 1})},
                   {Bytes({IAC, WILL, 1}), Bytes({IAC, WONT, 1})},
                   false},
        TelnetCase{"DoNawsSendsRealSize",
                   {Bytes({IAC, DO, 31})},
                   {Bytes({IAC, WILL, 31, IAC, SB, 31, 0, 100, 0, 40, IAC, SE})},
                   true,
                   {},
                   100,
                   40},
        TelnetCase{"NawsDoublesByte255",
                   {Bytes({IAC, DO, 31})},
                   {Bytes({IAC, WILL, 31, IAC, SB, 31, 0, 80, 0, 255, 255, IAC, SE})},
                   true,
                   {},
                   80,
                   255},
        TelnetCase{"NawsSubnegotiationAsksForSize",
                   {Bytes({IAC, SB, 31, 1, IAC, SE})},
                   {Bytes({IAC, SB, 31, 0, 80, 0, 25, IAC, SE})}},
        TelnetCase{
            "TerminalType",
            {Bytes({IAC, DO, 24}), Bytes({IAC, SB, 24, 1, IAC, SE})},
            {Bytes({IAC, WILL, 24}), Bytes({IAC, SB, 24, 0}) + "KESTRUNE" + Bytes({IAC, SE})}},
        TelnetCase{
            "TerminalSpeed",
            {Bytes({IAC, DO, 32, IAC, SB, 32, 1, IAC, SE})},
            {Bytes({IAC, WILL, 32}), Bytes({IAC, SB, 32, 0}) + "28800,28800" + Bytes({IAC, SE})}},
        TelnetCase{"DisplayLocationIsEmpty",
                   {Bytes({IAC, DO, 35, IAC, SB, 35, 1, IAC, SE})},
                   {Bytes({IAC, WILL, 35}), Bytes({IAC, SB, 35, 0, IAC, SE})}},
        TelnetCase{"SubnegotiationSplitAcrossCalls",
                   {Bytes({IAC, SB, 24, 1}), Bytes({IAC}), Bytes({SE}) + "x"},
                   {Bytes({IAC, SB, 24, 0}) + "KESTRUNE" + Bytes({IAC, SE})},
                   true,
                   {"", "", "x"}},
        TelnetCase{"UnknownSubnegotiationIgnored",
                   {Bytes({IAC, SB, 24, 0, 'x', IAC, SE, IAC, SB, 90, 1, IAC, SE})},
                   {}},
        TelnetCase{"DoUnknownRefused",
                   {Bytes({IAC, DO, 200, IAC, DO, 33})},
                   {Bytes({IAC, WONT, 200}), Bytes({IAC, WONT, 33})}},
        TelnetCase{"DoUnknownRefusedOnce",
                   {Bytes({IAC, DO, 200, IAC, DO, 200}), Bytes({IAC, DONT, 200, IAC, DO, 200})},
                   {Bytes({IAC, WONT, 200})}},
        TelnetCase{"SgaAcceptedBothWaysOnce",
                   {Bytes({IAC, DO, 3, IAC, DO, 3, IAC, WILL, 3, IAC, WILL, 3, IAC, DONT, 3, IAC,
                           DONT, 200})},
                   {Bytes({IAC, WILL, 3}), Bytes({IAC, DO, 3}), Bytes({IAC, WONT, 3})}},
        TelnetCase{"MxpRefused", {Bytes({IAC, WILL, 91, IAC, WILL, 91})}, {Bytes({IAC, DONT, 91})}},
        // A server that sends DO STATUS again and again gets one report, not one each time.
        TelnetCase{"RepeatedDoStatusAnsweredOnce",
                   {Bytes({IAC, DO, 5, IAC, DO, 5}), Bytes({IAC, DO, 5})},
                   {Bytes({IAC, WILL, 5, IAC, SB, 5, 0, WILL, 1, DONT, 3, IAC, SE})}},
        TelnetCase{"StatusSendAnswersTheReport",
                   {Bytes({IAC, DO, 5, IAC, SB, 5, 1, IAC, SE})},
                   {Bytes({IAC, WILL, 5, IAC, SB, 5, 0, WILL, 1, DONT, 3, IAC, SE}),
                    Bytes({IAC, SB, 5, 0, WILL, 1, DONT, 3, IAC, SE})}},
        // IAC inside an unfinished escape sequence is the telnet layer's: the command is carried
        // out and the sequence resumes with the bytes after it.
        TelnetCase{"IacInsideAnEscapeSequence",
                   {"\x1b[3" + Bytes({IAC, WILL, 1}) + "1mred"},
                   {Bytes({IAC, DO, 1})},
                   false,
                   {"red"}},
        TelnetCase{"StatusReport",
                   {Bytes({IAC, WILL, 1, IAC, DO, 3, IAC, DO, 5})},
                   {Bytes({IAC, DO, 1}), Bytes({IAC, WILL, 3}),
                    Bytes({IAC, WILL, 5, IAC, SB, 5, 0, WONT, 1, DO, 3, IAC, SE})},
                   false},
        TelnetCase{"StatusReportDefaults",
                   {Bytes({IAC, DO, 5})},
                   {Bytes({IAC, WILL, 5, IAC, SB, 5, 0, WILL, 1, DONT, 3, IAC, SE})}},
        TelnetCase{"AreYouThere", {Bytes({IAC, AYT})}, {Bytes({IAC, NOP})}},
        TelnetCase{"GoAheadAfterPrompt", {"prompt> " + Bytes({IAC, GA})}, {}, true, {"prompt> "}},
        TelnetCase{"DoubledIacIsByte255",
                   {"a" + Bytes({IAC, IAC}) + "b"},
                   {},
                   true,
                   // The one data byte 255; the terminal reads UTF-8, where it is malformed.
                   {"a\uFFFD"
                    "b"}},
        TelnetCase{"UnknownCommandIsTwoBytes",
                   {"a" + Bytes({IAC, SE}) + "b" + Bytes({IAC, 7}) + "c"},
                   {},
                   true,
                   {"abc"}},
        TelnetCase{"IacSplitFromItsCommand",
                   {"a" + Bytes({IAC}), Bytes({WILL}), Bytes({1}) + "b"},
                   {Bytes({IAC, DO, 1})},
                   false,
                   {"a", "", "b"}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(TelnetSubnegotiation, LongestAllowedIsAnsweredLongerIsDropped) {
    // Option byte plus 8191 data bytes: at the limit, still one subnegotiation.
    TerminalFixture atLimit;
    // The limit counts the option byte too, hence one less than the maximum for the data that
    // follows it.
    const std::string body(TelnetLayer::kMaxSubnegotiation - 1, 'x');
    atLimit.Feed(Bytes({IAC, SB, 24}) + body + Bytes({IAC, SE}) + "after");
    EXPECT_EQ(atLimit.texts, (std::vector<std::string>{"after"}));

    // One byte more and it is given up; what follows is output again, and nothing is answered
    // even though the body started like a TERMINAL-TYPE SEND.
    TerminalFixture beyond;
    // Option byte, SEND byte and body together make the maximum plus one. The layer gives up as
    // soon as the limit is passed, without waiting for IAC SE.
    beyond.Feed(Bytes({IAC, SB, 24, 1}) + body);
    // By now the layer reads plain output again, so "shown" is displayed and the late IAC SE is
    // swallowed as a two-byte command without meaning.
    beyond.Feed("shown" + Bytes({IAC, SE}));
    EXPECT_EQ(beyond.texts, (std::vector<std::string>{"", "shown"}));
    EXPECT_TRUE(beyond.replies.empty());
    EXPECT_EQ(beyond.Row(0), "shown");
}

TEST(TelnetSubnegotiation, EscapedIacInsideDataDoesNotEndIt) {
    TerminalFixture t;
    // Reading the second IAC as the start of a command would end the subnegotiation at SE, and "z"
    // would then appear on the screen before "x".
    t.Feed(Bytes({IAC, SB, 24, 1, IAC, IAC, SE, 'z', IAC, SE}) + "x");
    // The data was 1 255 240 'z': still a SEND for TERMINAL-TYPE.
    EXPECT_EQ(t.replies,
              (std::vector<std::string>{Bytes({IAC, SB, 24, 0}) + "KESTRUNE" + Bytes({IAC, SE})}));
    EXPECT_EQ(t.texts, (std::vector<std::string>{"x"}));
}

TEST(TelnetReplyOrder, ReplyLeavesBeforeTheRestOfTheChunkIsParsed) {
    TerminalFixture t;
    std::string rowWhenReplied;
    // Looks at the screen at the very moment of the reply. An "abcd" here would mean the whole
    // chunk was drawn first; a lost order like that would break replies that depend on the screen
    // state.
    t.onReply = [&](const std::string&) { rowWhenReplied = t.Row(0); };
    t.Feed("ab" + Bytes({IAC, AYT}) + "cd");
    EXPECT_EQ(rowWhenReplied, "ab");
    EXPECT_EQ(t.Row(0), "abcd");
}

TEST(TelnetReplyOrder, ReplyHandlerMayWriteToTheTerminal) {
    TerminalFixture t;
    RecordingObserver observer;
    t.vt.AddObserver(&observer);
    std::vector<unsigned>& changes = observer.changes;
    // Writes to the terminal while Feed is still working on the chunk, as a session does when it
    // shows what it sends. The insertion must land between the data before the command and the
    // data after it.
    t.onReply = [&](const std::string&) { t.vt.AddToAnsiBuffer("[sent]"); };
    const std::string text = t.Feed("ab" + Bytes({IAC, AYT}) + "cd");
    EXPECT_EQ(t.Row(0), "ab[sent]cd");
    // Feed returns the server's text alone; what the handler wrote is on the screen but not in
    // this string.
    EXPECT_EQ(text, "abcd");
    // One notice for the whole chunk, although three pieces of text were written to the screen in
    // the course of it.
    EXPECT_EQ(changes, (std::vector<unsigned>{Terminal::kContent}));
}

TEST(TelnetWindowSize, SizeChangeOffersNawsOnceUntilAgreedThenSendsTheSize) {
    TerminalFixture t;
    // The client opens the negotiation itself here: a size change with the option still off sends
    // WILL 31 in place of a size.
    t.vt.SetScreenSize(90, 30);
    t.vt.SetScreenSize(95, 30);  // still waiting for the answer: not offered again
    EXPECT_EQ(t.replies, (std::vector<std::string>{Bytes({IAC, WILL, 31})}));
    t.replies.clear();
    // The DO answers our WILL, so it is not acknowledged again; the size follows at once.
    t.Feed(Bytes({IAC, DO, 31}));
    t.vt.SetScreenSize(100, 40);
    // The first report carries 95 by 30, the size at the time of the DO. The 90 columns set
    // earlier were replaced while the offer was open and are not reported.
    EXPECT_EQ(t.replies, (std::vector<std::string>{Bytes({IAC, SB, 31, 0, 95, 0, 30, IAC, SE}),
                                                   Bytes({IAC, SB, 31, 0, 100, 0, 40, IAC, SE})}));
    t.replies.clear();
    t.Feed(Bytes({IAC, DONT, 31}));
    t.vt.SetScreenSize(80, 25);
    // DONT after an agreement is confirmed with WONT and returns the option to off, from where the
    // next size change may offer it again. This differs from a refused offer, tested below.
    EXPECT_EQ(t.replies,
              (std::vector<std::string>{Bytes({IAC, WONT, 31}), Bytes({IAC, WILL, 31})}));
}

TEST(TelnetWindowSize, RefusedOfferIsNotRepeated) {
    TerminalFixture t;
    t.vt.SetScreenSize(90, 30);
    // WONT speaks of the server's own side, which was off already, and DONT answers our offer.
    // Neither changes an agreed state, so neither gets a reply.
    t.Feed(Bytes({IAC, WONT, 31, IAC, DONT, 31}));
    // The refusal is remembered: this change would otherwise send a second WILL 31.
    t.vt.SetScreenSize(100, 40);
    EXPECT_EQ(t.replies, (std::vector<std::string>{Bytes({IAC, WILL, 31})}));
}

// A hostile server turns every reply of ours back into a request: it either acknowledges what
// we say (WILL -> DO, WONT -> DONT and so on) or sends our own bytes back. With the Q method the
// exchange dies out after a few replies, whatever the server opened with.
TEST(TelnetReflectingServer, NegotiationEndsQuickly) {
    // Gives the verb with which a server would accept what we just said. Used when mirror is
    // false; when it is true our own verb comes back unchanged.
    const auto acknowledge = [](std::uint8_t verb) -> std::uint8_t {
        switch (verb) {
            case WILL:
                return DO;
            case WONT:
                return DONT;
            case DO:
                return WILL;
            case DONT:
                return WONT;
            default:
                return verb;
        }
    };
    for (const bool mirror : {false, true}) {
        // A mix of options that the layer accepts in other tests, such as 1, 24 and 31, and ones
        // it refuses, such as 91 and 200, because the two kinds take different paths.
        for (int option : {1, 3, 5, 24, 31, 39, 42, 91, 200}) {
            for (int verb : {WILL, WONT, DO, DONT}) {
                TerminalFixture t;
                t.Feed(Bytes({IAC, verb, option}));
                std::size_t exchanged = 0;
                // The cap of 50 rounds turns an endless exchange into a failed check below instead
                // of a hanging test.
                for (int round = 0; round < 50 && !t.replies.empty(); ++round) {
                    std::string back;
                    for (const std::string& reply : t.replies) {
                        // Negotiations only: the reflected reports and sizes are not requests.
                        for (std::size_t i = 0; i + 2 < reply.size(); ++i) {
                            // Cast to unsigned first: where char is signed, the byte 255 would
                            // read as -1 and match no constant.
                            const auto v = static_cast<std::uint8_t>(reply[i + 1]);
                            // The scan visits each offset because one reply may hold more than a
                            // negotiation, such as WILL 5 followed by a status report. SB is 250,
                            // just below the range, so the start of a report is not sent back.
                            if (static_cast<std::uint8_t>(reply[i]) == IAC && v >= WILL &&
                                v <= DONT) {
                                back += Bytes({IAC, mirror ? v : acknowledge(v),
                                               static_cast<std::uint8_t>(reply[i + 2])});
                            }
                        }
                    }
                    exchanged += t.replies.size();
                    t.replies.clear();
                    // Runs even when back is empty. No replies result then, which ends the loop.
                    t.Feed(back);
                }
                EXPECT_TRUE(t.replies.empty()) << "option " << option << " verb " << verb;
                EXPECT_LE(exchanged, 4u) << "option " << option << " verb " << verb;
            }
        }
    }
}

TEST(TelnetReset, NewConnectionForgetsEveryOption) {
    TerminalFixture t;
    // Leaves three kinds of state behind: an accepted option, a remembered refusal and an agreed
    // window size.
    t.Feed(Bytes({IAC, WILL, 1, IAC, DO, 200, IAC, DO, 31}));
    t.telnet.Reset();
    EXPECT_TRUE(t.telnet.LocalEcho());
    EXPECT_FALSE(t.telnet.NawsAgreed());
    // Drops the replies to the first round, so that the comparison below sees those of the new
    // connection alone.
    t.replies.clear();
    t.Feed(Bytes({IAC, WILL, 1, IAC, DO, 200}));
    // The refusal of 200 is sent afresh. Without Reset both requests would repeat known states and
    // get no answer.
    EXPECT_EQ(t.replies, (std::vector<std::string>{Bytes({IAC, DO, 1}), Bytes({IAC, WONT, 200})}));
}

TEST(TelnetEscapeSequence, SplitByACommandKeepsItsColour) {
    TerminalFixture whole;
    whole.Feed("\x1b[31mred");
    TerminalFixture split;
    // The command falls between the digits of ESC [ 31 m, and the chunk ends right behind it, so
    // both the layer and the escape parser must carry their state into the next Feed.
    split.Feed("\x1b[3" + Bytes({IAC, WILL, 1}));
    split.Feed("1mred");
    EXPECT_EQ(split.Row(0), "red");
    EXPECT_EQ(split.Attrs(0, 3), whole.Attrs(0, 3));
    // Guards the check above: if red looked like the default attributes, the comparison would pass
    // even with the colour lost.
    EXPECT_NE(whole.Attrs(0, 3), TerminalFixture().Attrs(0, 3));
}

// The layer alone, as the session's incoming stream uses it: each piece of data comes out before
// the reply to the command after it, and IAC IAC is a piece of its own, the byte 255.
TEST(TelnetLayerStream, DataAndRepliesLeaveInStreamOrder) {
    struct Log : TelnetObserver {
        std::vector<std::string> events;
        void TelnetSend(std::string_view bytes) override {
            events.push_back("reply " + std::string(bytes));
        }
    };
    const std::string stream = "ab" + Bytes({IAC, AYT}) + "cd" + Bytes({IAC, IAC}) + "e" +
                               Bytes({IAC, SB, 24, 1, IAC, SE});
    // Used without a terminal, so what is logged comes straight from the layer, before any
    // decoding; the data byte 255 stays one raw byte.
    TelnetLayer telnet;
    Log log;
    telnet.SetObserver(&log);
    // NextData moves this view forward past what it has consumed. The view points into stream,
    // which has to stay alive during the loop.
    std::string_view rest = stream;
    // An empty result means the input is used up. Commands are handled inside the call: the one
    // after "e" meets the subnegotiation, raises the reply through the observer and returns empty,
    // which ends the loop with that reply already logged.
    for (std::string_view data = telnet.NextData(rest); !data.empty();
         data = telnet.NextData(rest)) {
        log.events.push_back("data " + std::string(data));
    }
    EXPECT_EQ(log.events,
              (std::vector<std::string>{
                  "data ab", "reply " + Bytes({IAC, NOP}), "data cd", "data " + Bytes({IAC}),
                  "data e", "reply " + Bytes({IAC, SB, 24, 0}) + "KESTRUNE" + Bytes({IAC, SE})}));
    // Receive joins the same pieces into one string. It works on the layer just used, which is
    // fine since the stream ended between commands.
    EXPECT_EQ(telnet.Receive(stream), "abcd" + Bytes({IAC}) + "e");
}

TEST(TelnetBreak, CtrlPauseSendsBreakOtherKeysDoNot) {
    TerminalFixture t;
    EXPECT_FALSE(t.vt.KeyDown(19, 0));
    // The modifier value must be exactly 2. In 3 the same bit is set along with another, and that
    // combination is not taken as Break.
    EXPECT_FALSE(t.vt.KeyDown(19, 3));
    EXPECT_FALSE(t.vt.KeyDown(65, 2));
    EXPECT_TRUE(t.replies.empty());
    // The return value tells the caller that the key was used up; the rejected combinations return
    // false and send nothing.
    EXPECT_TRUE(t.vt.KeyDown(19, 2));
    EXPECT_EQ(t.replies, (std::vector<std::string>{Bytes({IAC, BRK})}));
}

}  // namespace
}  // namespace kestrune::test

namespace kestrune::test {
namespace {

// Frames a subnegotiation: IAC SB, the head bytes, the value, IAC SE. The value is inserted as it
// is, so a test that expects 255 in it has to write the doubled form itself.
std::string Sub(std::initializer_list<int> head, const std::string& value = {}) {
    return Bytes({IAC, SB}) + Bytes(head) + value + Bytes({IAC, SE});
}

// The values of the TTYPE answers after DO TTYPE and `sends` SENDs, for a profile.
std::vector<std::string> TerminalTypes(const TelnetProfile& profile, int sends) {
    TerminalFixture t;
    // Set before the option is agreed, so that the first answer already follows the profile.
    t.telnet.SetProfile(profile);
    t.Feed(Bytes({IAC, DO, 24}));
    std::vector<std::string> values;
    for (int i = 0; i < sends; ++i) {
        t.replies.clear();
        t.Feed(Sub({24, 1}));
        // An answer is IAC SB 24 0, the value, IAC SE: four bytes in front and two behind. For an
        // 8-letter name that is 14 bytes, and substr(4, 8) gives the name. A SEND that is not
        // answered adds no value, so the list comes out shorter and the caller's comparison fails.
        if (t.replies.size() == 1 && t.replies[0].size() > 6) {
            values.push_back(t.replies[0].substr(4, t.replies[0].size() - 6));
        }
    }
    return values;
}

// The answers go from client name to terminal type to a sum of capability bits, and the last one
// repeats however often the server asks. The repeat tells a server that the list is at its end.
TEST(TelnetTerminalType, MttsCycleFollowsTheSession) {
    struct Case {
        TelnetProfile profile;
        std::vector<std::string> values;
    };
    TelnetProfile sixteen;
    // Turning this off lowers the sum from 267 to 3, which means that the true colour bit, 256,
    // goes together with the 256 colour bit, 8.
    sixteen.colors256 = false;
    TelnetProfile everything;
    everything.utf8Encoding = true;
    everything.screenReader = true;
    everything.tls = true;
    // The sums traced: 1 + 2 + 8 + 256 = 267, and with 4 + 64 + 2048 added, 2383. A new capability
    // bit changes these expectations.
    const Case cases[] = {
        // ANSI 1 + VT100 2 + 256 colours 8 + true colour 256
        {TelnetProfile{}, {"KESTRUNE", "XTERM-256COLOR", "MTTS 267", "MTTS 267", "MTTS 267"}},
        {sixteen, {"KESTRUNE", "ANSI", "MTTS 3", "MTTS 3"}},
        // + UTF-8 4 + screen reader 64 + TLS 2048
        {everything, {"KESTRUNE", "XTERM-256COLOR", "MTTS 2383", "MTTS 2383"}},
    };
    for (const Case& c : cases) {
        // The number of SENDs is taken from the expected list, so its length also sets how many
        // repeats at the end are tested.
        EXPECT_EQ(TerminalTypes(c.profile, static_cast<int>(c.values.size())), c.values);
    }
}

TEST(TelnetTerminalType, NewConnectionStartsTheCycleAgain) {
    TerminalFixture t;
    // Two SENDs put the cycle past the client name. The next would yield the capability sum if
    // Reset did not take it back to the start.
    t.Feed(Bytes({IAC, DO, 24}) + Sub({24, 1}) + Sub({24, 1}));
    t.telnet.Reset();
    t.replies.clear();
    t.Feed(Bytes({IAC, DO, 24}) + Sub({24, 1}));
    EXPECT_EQ(t.replies,
              (std::vector<std::string>{Bytes({IAC, WILL, 24}), Sub({24, 0}, "KESTRUNE")}));
}

TEST(TelnetEnviron, MnesVariablesWhenAsked) {
    constexpr int VAR = 0, VALUE = 1, USERVAR = 3;
    // Taken from the build, so the expectation follows a change of version by itself.
    const std::string version = KESTRUNE_VERSION;
    // Builds one variable as it stands in an answer: the VAR byte 0, the name, the VALUE byte 1,
    // the value.
    const auto var = [](const std::string& name, const std::string& value) {
        return Bytes({0}) + name + Bytes({1}) + value;
    };
    const std::string all = var("CLIENT_NAME", "KESTRUNE") + var("CLIENT_VERSION", version) +
                            var("CHARSET", "WINDOWS-1252") + var("MTTS", "267") +
                            var("TERMINAL_TYPE", "XTERM-256COLOR");
    struct Case {
        std::string request;
        std::string answer;
    };
    const Case cases[] = {
        {Sub({39, 1}), Sub({39, 0}, all)},       // no names: all of them
        {Sub({39, 1, VAR}), Sub({39, 0}, all)},  // VAR alone: all of them
        {Sub({39, 1, VAR}, "MTTS"), Sub({39, 0}, var("MTTS", "267"))},
        {Sub({39, 1, VAR}, "CHARSET" + Bytes({VAR}) + "CLIENT_NAME"),
         Sub({39, 0}, var("CHARSET", "WINDOWS-1252") + var("CLIENT_NAME", "KESTRUNE"))},
        // Unknown names and user variables are answered without a value (RFC 1572: undefined).
        {Sub({39, 1, VAR}, "USER" + Bytes({USERVAR}) + "MTTS"),
         Sub({39, 0, VAR}, "USER" + Bytes({USERVAR}) + "MTTS")},
        {Sub({39, 0, VAR}, "MTTS" + Bytes({VALUE}) + "1"), ""},  // an IS from the server
    };
    // A fresh fixture for each request. The option is agreed first and that reply cleared, so what
    // remains is the answer to the request.
    for (const Case& c : cases) {
        TerminalFixture t;
        t.Feed(Bytes({IAC, DO, 39}));
        t.replies.clear();
        t.Feed(c.request);
        // An empty answer in the table stands for no reply at all, not for a reply without
        // content.
        EXPECT_EQ(t.replies, c.answer.empty() ? std::vector<std::string>{}
                                              : std::vector<std::string>{c.answer});
    }
}

TEST(TelnetCharset, AcceptsUtf8WhenTheSessionMayUseIt) {
    constexpr int REQUEST = 1, ACCEPTED = 2, REJECTED = 3, TTABLE_IS = 4, TTABLE_REJECTED = 5;
    const TelnetProfile standard;
    TelnetProfile fixed;  // the session is set to another encoding
    fixed.encodingAuto = false;
    // Automatic choice is off here as in fixed, but the session is set to UTF-8 already. Either
    // condition is enough for the offer to be accepted.
    TelnetProfile utf8;
    utf8.encodingAuto = false;
    utf8.utf8Encoding = true;
    struct Case {
        const char* name;
        TelnetProfile profile;
        std::string request;
        std::string answer;
        bool agreed;
    };
    // The first byte of a request is the separator for the names, here a semicolon or a space. The
    // accepted name goes back in the server's own spelling, so "utf-8", "UTF-8" and "UTF8" each
    // return as they came. A leading [TTABLE] with its version byte is skipped before the
    // separator is read.
    const Case cases[] = {
        {"auto", standard, Sub({42, REQUEST}, ";ISO-8859-1;utf-8"), Sub({42, ACCEPTED}, "utf-8"),
         true},
        {"utf-8", utf8, Sub({42, REQUEST}, " UTF-8"), Sub({42, ACCEPTED}, "UTF-8"), true},
        {"fixed", fixed, Sub({42, REQUEST}, ";UTF-8"), Sub({42, REJECTED}), false},
        {"none we know", standard, Sub({42, REQUEST}, ";KOI8-R;CP437"), Sub({42, REJECTED}), false},
        {"ttable", standard, Sub({42, REQUEST}, "[TTABLE]\x01;UTF8"), Sub({42, ACCEPTED}, "UTF8"),
         true},
        {"empty", standard, Sub({42, REQUEST}), Sub({42, REJECTED}), false},
        {"table sent", standard, Sub({42, TTABLE_IS}, "\x01x"), Sub({42, TTABLE_REJECTED}), false},
    };
    for (const Case& c : cases) {
        TerminalFixture t;
        t.telnet.SetProfile(c.profile);
        // The option itself is agreed even when the session's encoding is fixed; the refusal then
        // comes as an answer to the request.
        t.Feed(Bytes({IAC, WILL, 42}));
        EXPECT_EQ(t.replies, (std::vector<std::string>{Bytes({IAC, DO, 42})})) << c.name;
        t.replies.clear();
        t.Feed(c.request);
        EXPECT_EQ(t.replies, (std::vector<std::string>{c.answer})) << c.name;
        EXPECT_EQ(t.telnet.Utf8Agreed(), c.agreed) << c.name;
    }
    // Before CHARSET is agreed a request is not answered.
    TerminalFixture early;
    // No WILL 42 came before this, so the request is dropped silently, without even a REJECTED.
    early.Feed(Sub({42, REQUEST}, ";UTF-8"));
    EXPECT_TRUE(early.replies.empty());
    EXPECT_FALSE(early.telnet.Utf8Agreed());
}

}  // namespace
}  // namespace kestrune::test

namespace kestrune::test {
namespace {

const std::string kWillCompress = Bytes({IAC, WILL, 86});
// An empty subnegotiation. The byte right behind its SE is the first of the zlib stream, possibly
// in the same chunk.
const std::string kStartCompress = Bytes({IAC, SB, 86, IAC, SE});

TEST(TelnetMccp2, InflatesAfterTheStartMarkerUntilTheStreamEnds) {
    Deflater deflater;
    // Holds a telnet command within the compressed data. It must be found after inflating, so
    // inflated bytes have to pass through the telnet parser like plain ones.
    const std::string first = deflater.Compress("hello " + Bytes({IAC, WILL, 1}) + "wor");
    // Ends the zlib stream. Bytes behind it, here "after", are plain again, even within one chunk.
    const std::string last = deflater.Compress("ld\r\n", true);
    const std::string stream = kWillCompress + "plain " + kStartCompress + first + last + "after";
    // In one chunk, and cut at every byte: the same screen, the same replies.
    for (const std::size_t step : {stream.size(), std::size_t{1}, std::size_t{3}}) {
        TerminalFixture t;
        std::string shown;
        // Steps of 1 and 3 cut through the markers, the compressed data and the end of the stream,
        // so each of these must be able to resume in the next call.
        for (std::size_t i = 0; i < stream.size(); i += step) {
            shown += t.Feed(stream.substr(i, step));
        }
        // The line end comes back as a single newline, since Feed returns the terminal's plain
        // text and not the raw bytes.
        EXPECT_EQ(shown, "plain hello world\nafter") << step;
        EXPECT_EQ(t.replies, (std::vector<std::string>{Bytes({IAC, DO, 86}), Bytes({IAC, DO, 1})}));
        // Together with the empty error below this marks a regular end of stream; a broken one
        // also stops compressing but leaves an error text.
        EXPECT_FALSE(t.telnet.Compressing());
        EXPECT_TRUE(t.telnet.CompressionError().empty());
    }
}

TEST(TelnetMccp2, LargeOutputOfASmallChunk) {
    Deflater deflater;
    // A run of one letter shrinks to a tiny fraction of its size, so the output is far larger than
    // any buffer measured by the input. It must come out whole from a single call.
    const std::string text(1000000, 'x');
    TerminalFixture t;
    t.Feed(kWillCompress + kStartCompress);
    EXPECT_TRUE(t.telnet.Compressing());
    // Calls the layer directly, past the terminal, so that the inflated bytes are compared
    // unchanged.
    EXPECT_EQ(t.telnet.Receive(deflater.Compress(text)), text);
}

TEST(TelnetMccp2, StartMarkerWithoutAgreementIsIgnored) {
    TerminalFixture t;
    // Without a WILL 86 answered by DO the marker changes nothing. Obeying it would feed the plain
    // text to the inflater and lose it.
    EXPECT_EQ(t.Feed(kStartCompress + "plain"), "plain");
    EXPECT_FALSE(t.telnet.Compressing());
}

TEST(TelnetMccp2, CorruptStreamKeepsWhatCameBeforeAndStops) {
    Deflater deflater;
    TerminalFixture t;
    // Compress gives out everything so far, so "before " can be inflated in full ahead of the
    // broken bytes.
    const std::string good = deflater.Compress("before ");
    t.Feed(kWillCompress + kStartCompress + good + "\x01\x02garbage that is not zlib");
    // The space at the end is missing because Row leaves out trailing blanks.
    EXPECT_EQ(t.Row(0), "before");
    EXPECT_FALSE(t.telnet.CompressionError().empty());
    EXPECT_FALSE(t.telnet.Compressing());
    // The position in the stream is lost after a fault, so later input is discarded until Reset.
    // Reading it as plain text would put compressed bytes on the screen.
    EXPECT_EQ(t.Feed("more"), "");  // nothing after the fault can be read
    t.telnet.Reset();               // a new connection
    EXPECT_EQ(t.Feed("fresh"), "fresh");
}

}  // namespace
}  // namespace kestrune::test

namespace kestrune::test {
namespace {

// Records the layer's events in stream order, data included.
struct EventLog : TelnetObserver {
    // Each entry starts with the kind of event. Names and payloads are parted by a bar, so an
    // empty payload stays visible, as in "gmcp Core.Ping|".
    std::vector<std::string> events;
    void TelnetSend(std::string_view bytes) override {
        events.push_back("send " + std::string(bytes));
    }
    void TelnetPrompt() override { events.emplace_back("prompt"); }
    void TelnetAgreed(std::uint8_t option) override {
        events.push_back("agreed " + std::to_string(option));
    }
    void TelnetGmcp(std::string_view package, std::string_view data) override {
        events.push_back("gmcp " + std::string(package) + "|" + std::string(data));
    }
    void TelnetMsdp(std::string_view name, std::string_view value) override {
        events.push_back("msdp " + std::string(name) + "|" + std::string(value));
    }
};

std::vector<std::string> Events(const std::string& stream) {
    TelnetLayer telnet;
    EventLog log;
    telnet.SetObserver(&log);
    // The callback writes to the same list as the observer functions, which is what makes the
    // order between data and events testable.
    telnet.Receive(
        stream, [&](std::string_view data) { log.events.push_back("data " + std::string(data)); });
    return log.events;
}

TEST(TelnetOutOfBand, EventsInStreamOrder) {
    constexpr int VAR = 1, VAL = 2, TABLE_OPEN = 3, TABLE_CLOSE = 4, ARRAY_OPEN = 5,
                  ARRAY_CLOSE = 6;
    struct Case {
        std::string stream;
        std::vector<std::string> events;
    };
    // A GMCP message is split at the first space into package and data. One MSDP message may carry
    // several variables, each giving its own event with the value as JSON: numbers stay strings,
    // as in "42", and table keys come out sorted, so EXITS stands before VNUM although it was sent
    // second. Command 239, EOR, ends a prompt just as GA does.
    const Case cases[] = {
        {Bytes({IAC, WILL, 201}) + "a" + Sub({201}, R"(Char.Vitals {"hp":10})") + "b",
         {"send " + Bytes({IAC, DO, 201}), "agreed 201", "data a", R"(gmcp Char.Vitals|{"hp":10})",
          "data b"}},
        // A message without data; GMCP before agreement is not taken.
        {Sub({201}, "Core.Ping") + Bytes({IAC, WILL, 201}) + Sub({201}, "Core.Ping"),
         {"send " + Bytes({IAC, DO, 201}), "agreed 201", "gmcp Core.Ping|"}},
        // Not JSON: passed on as it came.
        {Bytes({IAC, WILL, 201}) + Sub({201}, "Room.Info {broken"),
         {"send " + Bytes({IAC, DO, 201}), "agreed 201", "gmcp Room.Info|{broken"}},
        {Bytes({IAC, WILL, 69}) +
             Sub({69, VAR}, "HEALTH" + Bytes({VAL}) + "42" + Bytes({VAR}) + "ROOM" +
                                Bytes({VAL, TABLE_OPEN, VAR}) + "VNUM" + Bytes({VAL}) + "6008" +
                                Bytes({VAR}) + "EXITS" + Bytes({VAL, ARRAY_OPEN, VAL}) + "n" +
                                Bytes({VAL}) + "s" + Bytes({ARRAY_CLOSE, TABLE_CLOSE})),
         {"send " + Bytes({IAC, DO, 69}), "agreed 69", R"(msdp HEALTH|"42")",
          R"(msdp ROOM|{"EXITS":["n","s"],"VNUM":"6008"})"}},
        // GA and EOR end prompts, after the text before them.
        {Bytes({IAC, WILL, 25}) + "hp> " + Bytes({IAC, 239}) + "x" + Bytes({IAC, GA}),
         {"send " + Bytes({IAC, DO, 25}), "data hp> ", "prompt", "data x", "prompt"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Events(c.stream), c.events);
    }
}

TEST(TelnetOutOfBand, ServerInfoFromMssp) {
    constexpr int VAR = 1, VAL = 2;
    TelnetLayer telnet;
    // No observer is set: the layer gathers the server's variables itself and hands them out
    // through ServerInfo.
    telnet.Receive(Bytes({IAC, WILL, 70}) +
                   Sub({70, VAR}, "NAME" + Bytes({VAL}) + "Test MUD" + Bytes({VAR}) + "PLAYERS" +
                                      Bytes({VAL}) + "12" + Bytes({VAR}) + "CODEBASE" +
                                      Bytes({VAL}) + "A" + Bytes({VAL}) + "B"));
    // CODEBASE came with two VAL parts, which are joined with a comma and a space into one string.
    // The map sorts by name, so the order of arrival is not kept.
    EXPECT_EQ(telnet.ServerInfo(),
              (std::map<std::string, std::string>{
                  {"CODEBASE", "A, B"}, {"NAME", "Test MUD"}, {"PLAYERS", "12"}}));
    // The values describe one server, so a new connection must begin without them.
    telnet.Reset();
    EXPECT_TRUE(telnet.ServerInfo().empty());
}

TEST(TelnetOutOfBand, MessagesWeSend) {
    // Declared as char here, unlike the int constants elsewhere, because they are joined to
    // strings with +, which accepts a char but not an int.
    constexpr char VAR = 1, VAL = 2, TABLE_OPEN = 3, TABLE_CLOSE = 4, ARRAY_OPEN = 5,
                   ARRAY_CLOSE = 6;
    EXPECT_EQ(TelnetLayer::GmcpMessage("Core.Hello", R"({"client":"Kestrune"})"),
              Sub({201}, R"(Core.Hello {"client":"Kestrune"})"));
    // With empty data the separating space is left out too, so the message is the bare package
    // name.
    EXPECT_EQ(TelnetLayer::GmcpMessage("Core.Ping", ""), Sub({201}, "Core.Ping"));
    EXPECT_EQ(TelnetLayer::GmcpMessage("X", "\xff"), Sub({201}, "X \xff\xff"));  // IAC doubled
    struct Case {
        std::string value;
        std::string body;
    };
    // The value is read as JSON where possible: a quoted string loses its quotes, an array puts
    // VAL before each element, and an object puts VAR before each key and VAL before its value,
    // both between their open and close bytes. Text that is not JSON goes out as it stands, and
    // the number 42 as its digits.
    const Case cases[] = {
        {R"("LIST")", std::string{VAR} + "N" + VAL + "LIST"},
        {"plain text", std::string{VAR} + "N" + VAL + "plain text"},
        {"42", std::string{VAR} + "N" + VAL + "42"},
        {R"(["a","b"])",
         std::string{VAR} + "N" + VAL + ARRAY_OPEN + VAL + "a" + VAL + "b" + ARRAY_CLOSE},
        {R"({"k":"v"})",
         std::string{VAR} + "N" + VAL + TABLE_OPEN + VAR + "k" + VAL + "v" + TABLE_CLOSE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TelnetLayer::MsdpMessage("N", c.value), Sub({69}, c.body)) << c.value;
    }
}

}  // namespace
}  // namespace kestrune::test
