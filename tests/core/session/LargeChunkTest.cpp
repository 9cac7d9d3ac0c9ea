#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/commands/CommandHandler.h"
#include "core/session/Session.h"
#include "core/terminal/Terminal.h"

// A chunk many times kReceiveSlice long. Without anyone watching, a session takes it through its
// stages a slice at a time; a session with an observer takes it whole. Either way, and however
// the chunk is handed over in parts, everything the stages leave must be the same.
namespace kestrune {
namespace {

constexpr std::size_t kSlice = Session::kReceiveSlice;

void PadTo(std::string& chunk, std::size_t size) {
    while (chunk.size() < size) {
        chunk += chunk.size() % 61 == 0 ? "\r\n" : "w";
    }
}

void AddLines(std::string& chunk, std::size_t until) {
    for (int i = 0; chunk.size() < until; ++i) {
        chunk += "You see " + std::to_string(i) +
                 " caf\xc3\xa9 \xe2\x98\x83 \x1b[38;5;208morange\x1b[0m goblins\r\n";
    }
}

// Slice ends fall inside a character of three bytes, a colour sequence, a wide character and a
// telnet command (the text after it starts new slices); the chunk ends in the middle of a line.
std::string LargeChunk() {
    std::string chunk;
    AddLines(chunk, kSlice - 200);
    PadTo(chunk, kSlice - 1);
    chunk += "\xe2\x98\x83";  // U+2603 across the first slice's end
    AddLines(chunk, 2 * kSlice - 200);
    PadTo(chunk, 2 * kSlice - 4);
    chunk += "\x1b[1;38;2;10;20;30mbold";  // the sequence across the second's
    AddLines(chunk, 3 * kSlice - 200);
    PadTo(chunk, 3 * kSlice - 2);
    chunk += "\xe4\xb8\xad\xe6\x96\x87";  // two wide characters across the third's
    chunk += "\xff\xfb\x01";              // IAC WILL ECHO: answered, the local echo stops
    AddLines(chunk, 4 * kSlice);
    chunk += "\xff\xff x ";  // IAC IAC: the byte 255
    AddLines(chunk, 6 * kSlice + 123);
    chunk += "the last line ends\xc3";  // a lead byte that waits for the next chunk
    return chunk;
}

struct Outcome {
    std::string text;
    std::vector<std::string> sent;
    std::vector<std::string> rows;
    std::string cursor;
    std::string actionBuffer;
    bool localEcho = false;

    bool operator==(const Outcome&) const = default;
};

using Rules = std::function<void(CommandHandler&)>;
using Feed = std::function<std::string(Session&, std::string_view)>;

Outcome Replay(const Rules& rules, bool watched, std::string_view chunk, const Feed& feed) {
    Session session;
    SessionObserver observer;
    if (watched) {
        session.SetObserver(&observer);
    }
    rules(session.CmdHandler());
    Outcome outcome;
    session.SetConnectedWithoutSocket(
        [&outcome](std::string_view bytes) { outcome.sent.emplace_back(bytes); });
    outcome.text = feed(session, chunk);
    outcome.text += feed(session, "\xa9 and the next chunk\r\n");  // completes the held byte
    const Terminal& terminal = session.Terminal();
    for (std::int32_t row = 0; row < terminal.Rows(); ++row) {
        outcome.rows.push_back(terminal.LiveRowText(row) + " | " + terminal.LiveRowStyles(row));
    }
    outcome.cursor =
        std::to_string(terminal.Cursor().row) + " " + std::to_string(terminal.Cursor().column);
    outcome.actionBuffer = session.CmdHandler().Actions().ActionBuffer();
    outcome.localEcho = terminal.LocalEcho();
    return outcome;
}

std::string Whole(Session& session, std::string_view chunk) {
    return session.ReceiveData(chunk);
}

// Parts of a size that lines up with nothing, so they cut characters, sequences and commands.
std::string InParts(Session& session, std::string_view chunk) {
    constexpr std::size_t kPart = 4093;
    std::string shown;
    session.ReceiveDataInParts(
        [&chunk] {
            const std::string_view part = chunk.substr(0, kPart);
            chunk.remove_prefix(part.size());
            return part;
        },
        &shown);
    return shown;
}

TEST(LargeChunk, EndsAsInOnePieceWhateverItsSlicesAndParts) {
    const std::string chunk = LargeChunk();
    struct Case {
        const char* name;
        Rules rules;
    };
    const std::vector<Case> cases = {
        {"no rules", [](CommandHandler&) {}},
        {"disabled rules",
         [](CommandHandler& h) {
             h.Actions().Add("a", "(\\w)$", "said %1\r\n", false, false, false);
             h.Substitutes().Add("s", "goblins", "orcs", false, false, false);
         }},
        // Fires at the end of whatever text the actions are given: once per chunk, at the
        // chunk's last letter, and never at a slice's end.
        {"an action on the text's end",
         [](CommandHandler& h) {
             h.Actions().Add("a", "(\\w)$", "said %1\r\n", false, true, false);
         }},
        {"a substitute", [](CommandHandler& h) {
             h.Substitutes().Add("s", "goblins", "orcs", false, true, false);
         }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome whole = Replay(c.rules, true, chunk, Whole);
        EXPECT_EQ(Replay(c.rules, false, chunk, Whole), whole);
        EXPECT_EQ(Replay(c.rules, false, chunk, InParts), whole);
        EXPECT_EQ(Replay(c.rules, true, chunk, InParts), whole);
    }
    // The fixture holds what it should: the echo handed to the server, the byte 255 and the
    // character cut by the chunk's end.
    const Outcome plain = Replay(cases[0].rules, false, chunk, InParts);
    EXPECT_FALSE(plain.localEcho);
    EXPECT_NE(plain.text.find("\n\xc3\xbf x You see"), std::string::npos);
    EXPECT_NE(plain.text.find("ends\xc3\xa9 and the next chunk\n"), std::string::npos);
    // The actions see the chunk in pieces of 1024 characters, each searched to its end, and so
    // fire at the first chunk's end (on its last letter) and the second's.
    const Outcome acting = Replay(cases[2].rules, false, chunk, Whole);
    ASSERT_GE(acting.sent.size(), 3u);
    EXPECT_EQ(acting.sent.front(), "\xff\xfd\x01");
    EXPECT_EQ(acting.sent.back(), "said k\r\n");
    EXPECT_NE(std::find(acting.sent.begin(), acting.sent.end(), "said s\r\n"), acting.sent.end());
}

}  // namespace
}  // namespace kestrune
