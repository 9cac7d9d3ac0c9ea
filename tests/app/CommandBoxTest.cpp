/*
 * Drives a CommandBox through simulated key presses and checks three results: the strings it hands
 * to its send callback, the text it shows, and its history depth. Enter passes the text on and may
 * record it. Page Up and Page Down then walk the recorded entries, where depth 0 is the empty box
 * and larger depths are older commands. The callbacks write to and read from the fixture, so a
 * test can change the echo state between two commands.
 */
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "app/session/CommandBox.h"

namespace kestrune {
namespace {

struct CommandBoxFixture : ::testing::Test {
    CommandBoxFixture() {
        // Reads the member through `this` at call time, so setting localEcho later in a test
        // affects the next command.
        box.recordAllowed = [this] { return localEcho; };
        box.send = [this](const std::string& c) { sent.push_back(c); };
        box.show();
    }
    void type(const char* text) { QTest::keyClicks(&box, QString::fromLatin1(text)); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(&box, k, m); }
    void enter(const char* text) {
        type(text);
        key(Qt::Key_Return);
    }

    CommandBox box;
    bool localEcho = true;
    std::vector<std::string> sent;
};

TEST_F(CommandBoxFixture, EnterSendsTheWholeTextWithCrLfAndEmptiesTheBox) {
    enter("3n");
    key(Qt::Key_Return);  // an empty box sends an empty line and records nothing
    type("say hi");
    // Ctrl+Enter breaks the line instead of sending: the break goes out as CR LF but is recalled
    // as a plain \n.
    key(Qt::Key_Return, Qt::ControlModifier);
    enter("bow");
    key(Qt::Key_Enter, Qt::ShiftModifier);  // Shift+Enter sends too
    EXPECT_EQ(sent, (std::vector<std::string>{"3n\r\n", "\r\n", "say hi\r\nbow\r\n", "\r\n"}));
    EXPECT_TRUE(box.toPlainText().isEmpty());
    EXPECT_EQ(box.history().Current(), "");
    key(Qt::Key_PageUp);
    EXPECT_EQ(box.toPlainText(), QStringLiteral("say hi\nbow"));
}

TEST_F(CommandBoxFixture, HistoryDepthRules) {
    key(Qt::Key_PageUp);  // nothing recorded yet: an empty entry, no end marker
    EXPECT_EQ(box.history().Depth(), 1);
    EXPECT_TRUE(box.toPlainText().isEmpty());
    key(Qt::Key_PageDown);
    EXPECT_EQ(box.history().Depth(), 0);

    enter("a");
    enter("a");  // the same command twice in a row is recorded once
    enter("b");
    enter("a");
    key(Qt::Key_PageUp);
    EXPECT_EQ(box.toPlainText(), QStringLiteral("a"));
    EXPECT_EQ(box.textCursor().position(), 1);  // caret after the last character
    key(Qt::Key_PageUp);
    EXPECT_EQ(box.toPlainText(), QStringLiteral("b"));
    key(Qt::Key_PageUp);
    EXPECT_EQ(box.toPlainText(), QStringLiteral("a"));
    // The history holds a, b, a, so the fourth step goes past the oldest entry and shows an empty
    // box at depth 4.
    key(Qt::Key_PageUp);
    EXPECT_TRUE(box.toPlainText().isEmpty());
    key(Qt::Key_PageDown);
    key(Qt::Key_PageDown);
    EXPECT_EQ(box.toPlainText(), QStringLiteral("b"));
    key(Qt::Key_PageDown);
    key(Qt::Key_PageDown);  // depth 1 -> 0 empties the box
    EXPECT_TRUE(box.toPlainText().isEmpty());
    key(Qt::Key_PageDown);  // at depth 0 nothing happens
    EXPECT_EQ(box.history().Depth(), 0);

    // Depth goes on counting beyond the three entries, so the presses must number at least
    // kMaxDepth to reach the cap.
    for (int i = 0; i < 130; ++i) {
        key(Qt::Key_PageUp);
    }
    EXPECT_EQ(box.history().Depth(), CommandHistory::kMaxDepth);
}

TEST_F(CommandBoxFixture, EditedRecallIsANewEntryAndDepthResets) {
    enter("north");
    key(Qt::Key_PageUp);
    // Recall leaves the caret at the end, so typing appends: "north" becomes "northeast".
    type("east");
    key(Qt::Key_Return);
    EXPECT_EQ(sent.back(), "northeast\r\n");
    EXPECT_EQ(box.history().Depth(), 0);
    key(Qt::Key_PageUp);
    EXPECT_EQ(box.toPlainText(), QStringLiteral("northeast"));
    key(Qt::Key_PageUp);
    EXPECT_EQ(box.toPlainText(), QStringLiteral("north"));
}

TEST_F(CommandBoxFixture, WhileTheServerEchoesNothingIsRecorded) {
    enter("look");
    localEcho = false;
    enter("secret");
    EXPECT_EQ(sent.back(), "secret\r\n");
    key(Qt::Key_PageUp);
    EXPECT_EQ(box.toPlainText(), QStringLiteral("look"));
}

TEST_F(CommandBoxFixture, TypedUnicodeReachesTheSessionAsUtf8) {
    // Set directly because type() decodes Latin-1, which cannot carry these characters. The last
    // one is a surrogate pair in UTF-16 and must come out as a single four-byte UTF-8 sequence.
    box.setPlainText(QStringLiteral("\u00A35 \u20AC \u4E2D \U0001F600"));
    key(Qt::Key_End, Qt::ControlModifier);
    key(Qt::Key_Return);
    EXPECT_EQ(sent.back(),
              "\u00A3"
              "5 \u20AC \u4E2D \U0001F600\r\n");
}

}  // namespace
}  // namespace kestrune
