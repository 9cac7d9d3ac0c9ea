// What a screen reader gets from the desktop program: the terminal's accessible text and its
// events, screen-reader mode's speech (through a recording speech port) and the review keys.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "app/session/Announcement.h"
#include "app/session/CommandBox.h"
#include "app/session/ScreenReaderMode.h"
#include "app/session/SessionSpeech.h"
#include "app/session/TerminalText.h"
#include "app/session/TerminalView.h"
#include "app/shell/RecentSessionsDialog.h"
#include "core/persistence/SettingsStore.h"
#include "core/ports/Speech.h"
#include "core/terminal/Terminal.h"

namespace kestrune {
namespace {

// ---- The terminal's accessible text --------------------------------------------------------

class TerminalAccessibleTest : public ::testing::Test {
protected:
    TerminalAccessibleTest() : view(terminal) {
        view.resize(640, 400);
        view.show();
        QApplication::processEvents();
        watched = std::make_unique<TerminalText>(terminal);
    }
    // Writes, lets the view catch up, and takes the edits a refresh reports: the view raises
    // one text event for each (the platform bridge is not there offscreen; the AT-SPI
    // end-to-end test sees the events themselves).
    void write(const std::string& bytes) {
        terminal.Write(bytes);
        QApplication::processEvents();
        for (TerminalText::Edit& e : watched->refresh()) {
            events.push_back(std::move(e));
        }
    }
    void mouse(QEvent::Type type, int column, int row) {
        const CellSize cell = terminal.CharSize();
        const QPointF p(column * cell.width + 1, row * cell.height + 1);
        QMouseEvent e(type, p, view.mapToGlobal(p), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(&view, &e);
    }
    QAccessibleTextInterface* text() {
        return QAccessible::queryAccessibleInterface(&view)->textInterface();
    }
    QString all() { return text()->text(0, text()->characterCount()); }
    // What a screen reader that kept the text from the events alone would hold.
    static QString replay(QString shadow, const std::vector<TerminalText::Edit>& edits) {
        for (const TerminalText::Edit& e : edits) {
            EXPECT_EQ(shadow.mid(e.position, e.removed.size()), e.removed);
            shadow.replace(e.position, e.removed.size(), e.inserted);
        }
        return shadow;
    }
    // Every live row from the oldest the ring holds to the cursor's, as the text should read.
    QString expectedText() {
        QStringList lines;
        for (int row = terminal.LastRow() - (terminal.RingLines() - 1);
             row <= terminal.Cursor().row; ++row) {
            lines << QString::fromStdString(terminal.LiveRowUtf8(row));
        }
        return lines.join(u'\n');
    }

    Terminal terminal;
    TerminalView view;
    std::unique_ptr<TerminalText> watched;
    std::vector<TerminalText::Edit> events;
};

TEST_F(TerminalAccessibleTest, TheOutputIsATerminalsTextWithTheCaretAtItsEnd) {
    write("\x1b[1;32mWelcome, traveller.\x1b[0m\r\nA door is north.\r\n");
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Terminal);
    ASSERT_NE(text(), nullptr);
    EXPECT_EQ(all(), "Welcome, traveller.\nA door is north.\n");
    EXPECT_EQ(text()->cursorPosition(), text()->characterCount());
    int start = -1;
    int end = -1;
    text()->textAtOffset(3, QAccessible::LineBoundary, &start, &end);
    EXPECT_EQ(text()->text(start, end).trimmed(), "Welcome, traveller.");

    // The mouse selects "door" on the second row: the selection is those characters.
    const int row = terminal.Cursor().row - 1;
    mouse(QEvent::MouseButtonPress, 2, row);
    mouse(QEvent::MouseMove, 5, row);
    mouse(QEvent::MouseButtonRelease, 5, row);
    QApplication::processEvents();
    ASSERT_EQ(text()->selectionCount(), 1);
    text()->selection(0, &start, &end);
    EXPECT_EQ(text()->text(start, end), "door");
}

TEST_F(TerminalAccessibleTest, NewOutputIsInsertedTextAlsoWhileScrolledBack) {
    write("Welcome, traveller.\r\n");
    const QString before = all();
    events.clear();
    write("You see a red door.\r\n");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, TerminalText::Edit::Kind::Inserted);
    EXPECT_EQ(events[0].position, before.size());
    EXPECT_EQ(events[0].inserted, "You see a red door.\n");

    // Scrolled back to the oldest line, the player still hears a line completed in two writes.
    std::string history;
    for (int i = 0; i < 100; ++i) {
        history += "history " + std::to_string(i) + "\r\n";
    }
    write(history);
    terminal.SetScrollValue(terminal.ScrollMinimum());
    QApplication::processEvents();
    events.clear();
    write("late ");
    write("line\r\n");
    ASSERT_EQ(events.size(), 2u);
    // A line's trailing blanks are not text until something follows them.
    EXPECT_EQ(events[0].inserted, "late");
    EXPECT_EQ(events[1].inserted, " line\n");
    EXPECT_TRUE(all().endsWith("history 99\nlate line\n"));
    EXPECT_EQ(terminal.ScrollValue(), terminal.ScrollMinimum());  // the player is still back there
}

TEST_F(TerminalAccessibleTest, EventsKeepAScreenReadersCopyOfTheTextExact) {
    const QString start = all();
    // Overwrites, erases, a cleared screen, a line grown past the ring's end: through each, the
    // text a reader rebuilt from the events alone is the terminal's text.
    write("abc\rX\r\n");
    write("to be erased\r\x1b[K\r\n");
    write("\x1b[2J\x1b[Hafter clear\r\n");
    std::string flood;
    for (int i = 0; i < Terminal::kRingLines + 300; ++i) {
        flood += "line " + std::to_string(i) + "\r\n";
        if (flood.size() > 4000) {
            write(std::exchange(flood, {}));
        }
    }
    write(flood);
    write("partial");
    EXPECT_EQ(all(), expectedText());
    EXPECT_TRUE(all().endsWith("line 8491\npartial"));
    EXPECT_EQ(replay(start, events), all());
    // Each line's place in the text is the row it stands for (what selections and character
    // boxes are found by).
    const TerminalText& shown = view.accessibleText();
    for (int line = 0; line < shown.lineCount(); line += 97) {
        EXPECT_EQ(shown.text().mid(shown.lineStart(line), shown.lineLength(line)),
                  QString::fromStdString(terminal.LiveRowUtf8(shown.liveRowOfLine(line))))
            << line;
    }
}

// ---- Screen-reader mode in a session window --------------------------------------------------

struct RecordingSpeech : Speech {
    std::vector<std::string> calls;
    void Say(const std::string& utf8) override { calls.push_back("say " + utf8); }
    void Stop() override { calls.emplace_back("stop"); }
};

class ScreenReaderModeTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ScreenReaderMode::instance().setSpeech(&speech);
    }
    void TearDown() override {
        ScreenReaderMode::instance().setSettings({});
        ScreenReaderMode::instance().setSpeech(nullptr);
        AppFixture::TearDown();
    }
    void enable(bool speakOutput) {
        ScreenReaderSettings s;
        s.enabled = true;
        s.speakOutput = speakOutput;
        ScreenReaderMode::instance().setSettings(s);
    }
    std::vector<std::string> taken() { return std::exchange(speech.calls, {}); }

    RecordingSpeech speech;
};

TEST_F(ScreenReaderModeTest, StatusLinesPromptsAndOutputAreSpokenAndACommandSilencesTheQueue) {
    SessionWindow window(nullptr);
    std::vector<std::string> sent;
    window.session().Host = "mud.example";
    window.session().ReceiveData("before the mode\r\n");
    enable(true);
    window.session().Connect();  // no socket: the attempt and its failure are status lines
    EXPECT_EQ(taken(),
              (std::vector<std::string>{"say #Connecting to mud.example port 23.",
                                        "say #Error connecting to mud.example port 23. #No network "
                                        "connection is available."}));

    window.session().SetConnectedWithoutSocket([&](std::string_view b) { sent.emplace_back(b); });
    window.session().ReceiveData("Welcome.\r\nName: \xff\xf9");  // IAC GA ends the prompt
    EXPECT_EQ(taken(), (std::vector<std::string>{"say Name:"}));
    // The line waited out the gap after the prompt.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !speech.calls.empty(); }, 5000));
    EXPECT_EQ(taken(), (std::vector<std::string>{"say Welcome."}));
    // A prompt without GA is said once the input goes quiet.
    window.session().ReceiveData("\r\nPassword: ");
    window.session().InputQuiet();
    EXPECT_EQ(taken(), (std::vector<std::string>{"say Password:"}));

    // A flood, arriving within the gap after that line, waits; the player's command drops it,
    // its echo is not spoken, and the reply is said at once.
    std::string flood;
    for (int i = 0; i < 20; ++i) {
        flood += "spam " + std::to_string(i) + "\r\n";
    }
    window.session().ReceiveData(flood);
    window.commandBox()->setPlainText("look");
    QTest::keyClick(window.commandBox(), Qt::Key_Return);
    window.session().ReceiveData("A quiet room.\r\n");
    EXPECT_EQ(taken(), (std::vector<std::string>{"stop", "say A quiet room."}));
    EXPECT_EQ(sent.back(), "look\r\n");
}

TEST_F(ScreenReaderModeTest, TheModeIsStoredAndToldToTheServerAsTheMttsBit) {
    PrepareRegistry();
    SessionWindow window(nullptr);
    std::string sent;
    window.session().SetConnectedWithoutSocket([&](std::string_view b) { sent += b; });
    enable(false);
    EXPECT_EQ(SettingsStore().GetSetting(HKEY_LOCAL_MACHINE, kSettingsKey, "ScreenReader"),
              SettingValue(std::int32_t{-1}));
    ScreenReaderMode::instance().setSettings({});
    ScreenReaderMode::instance().load();  // back from the store
    EXPECT_FALSE(ScreenReaderMode::instance().settings().enabled);
    enable(false);
    ScreenReaderMode::instance().load();
    EXPECT_TRUE(ScreenReaderMode::instance().settings().enabled);

    // TTYPE asked three times (RFC 1091; the third answer is MTTS's bit field).
    const std::string send = "\xff\xfa\x18\x01\xff\xf0";
    window.session().ReceiveData("\xff\xfd\x18" + send + send + send);
    const std::size_t at = sent.find("MTTS ");
    ASSERT_NE(at, std::string::npos) << sent;
    const int bits = std::stoi(sent.substr(at + 5));
    EXPECT_EQ(bits & 64, 64) << bits;
    // Without a spoken-output choice, output is left to the screen reader.
    window.session().ReceiveData("quiet line\r\n");
    QApplication::processEvents();
    EXPECT_EQ(taken(), std::vector<std::string>{});
}

TEST_F(ScreenReaderModeTest, ReviewKeysReadLinesFromTheCommandBoxAndCopyTheLastOnes) {
    auto main = std::make_unique<MainWindow>();
    main->setApplicationFolder(programFolder());
    main->show();
    onNextModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    main->NewSession();
    SessionWindow* window = main->activeSession();
    ASSERT_NE(window, nullptr);
    QApplication::setActiveWindow(main.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    window->session().ReceiveData("first\r\nsecond\r\nthird\r\n");
    CommandBox* box = window->commandBox();
    box->setFocus();
    struct Key {
        Qt::Key key;
        const char* said;
    };
    // Review works in any mode: without the program's own speech the screen reader is told
    // through the notification, with it the speech port says the line.
    Announcement& told = window->speech()->announcement();
    for (const Key& k :
         {Key{Qt::Key_Up, "second"}, Key{Qt::Key_Up, "first"}, Key{Qt::Key_Right, "first"},
          Key{Qt::Key_Down, "second"}, Key{Qt::Key_End, "third"}}) {
        QTest::keyClick(box, k.key, Qt::AltModifier);
        EXPECT_EQ(told.text(), k.said);
    }
    EXPECT_EQ(taken(), std::vector<std::string>{});
    enable(true);
    for (const Key& k : {Key{Qt::Key_Up, "say second"}, Key{Qt::Key_End, "say third"},
                         Key{Qt::Key_Left, "stop"}}) {
        QTest::keyClick(box, k.key, Qt::AltModifier);
        EXPECT_EQ(taken(), std::vector<std::string>{k.said}) << k.said;
    }
    EXPECT_EQ(told.text(), "third");    // not told twice
    EXPECT_EQ(box->toPlainText(), "");  // none of them typed into the box

    ScreenReaderSettings s;
    s.copyLines = 2;
    ScreenReaderMode::instance().setSettings(s);
    QTest::keyClick(box, Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "second\nthird");  // the desktop's own line ends
}

// With the focus in the command box a screen reader hears only what is raised elsewhere as a
// notification: status lines and prompts in any mode, the output's lines in screen-reader mode,
// paced by the flood rule; nothing while the output view has the focus (its own text events
// carry the lines there).
TEST_F(ScreenReaderModeTest, TheNotificationTellsWhatTheCommandBoxDoesNotShow) {
    auto main = std::make_unique<MainWindow>();
    main->setApplicationFolder(programFolder());
    main->show();
    onNextModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    main->NewSession();
    SessionWindow* window = main->activeSession();
    ASSERT_NE(window, nullptr);
    QApplication::setActiveWindow(main.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    window->commandBox()->setFocus();
    // What a screen reader is shown: a notification becoming showing, named by its text.
    std::vector<QString> shown;
    struct ShowSpy : QObject {
        std::vector<QString>* into = nullptr;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Show) {
                QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(o);
                EXPECT_EQ(iface->role(), QAccessible::Notification);
                into->push_back(iface->text(QAccessible::Name));
            }
            return false;
        }
    } spy;
    spy.into = &shown;
    const QList<QWidget*> notices =
        window->speech()->announcement().findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(notices.size(), Announcement::kNotices);
    for (QWidget* notice : notices) {
        notice->installEventFilter(&spy);
    }

    Session& session = window->session();
    std::vector<std::string> sent;
    session.SetConnectedWithoutSocket([&](std::string_view b) { sent.emplace_back(b); });
    session.ReceiveData("Outside the mode.\r\nName: \xff\xf9");
    EXPECT_EQ(shown, (std::vector<QString>{"Name:"}));  // the prompt, not the line

    enable(false);
    shown.clear();
    std::string flood;
    for (int i = 1; i <= 100; ++i) {
        flood += "line " + std::to_string(i) + "\r\n";
    }
    session.ReceiveData(flood);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.size() >= 4; }, 10000));
    EXPECT_EQ(shown, (std::vector<QString>{"line 1", "line 2", "line 3", "97 more lines"}));
    EXPECT_EQ(taken(), std::vector<std::string>{});  // the speech port stays silent
    // Texts told at once each keep a notification of their own until the screen reader asks.
    shown.clear();
    session.ReceiveData("Hit points: \xff\xf9");
    window->speech()->statusLine("#Connection lost.");
    std::vector<QString> names;
    for (QWidget* notice : notices) {
        if (notice->isVisible()) {
            names.push_back(QAccessible::queryAccessibleInterface(notice)->text(QAccessible::Name));
        }
    }
    EXPECT_NE(std::find(names.begin(), names.end(), "Hit points:"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "#Connection lost."), names.end());

    shown.clear();
    window->terminalView()->setFocus();
    session.ReceiveData("Read where the focus is.\r\n");
    QApplication::processEvents();
    EXPECT_EQ(shown, std::vector<QString>{});
}

// Every control of the main window with a session open, as the accessibility tree shows it: each
// one a screen reader can land on has a name.
void collectFocusable(QAccessibleInterface* iface, std::vector<std::string>& names,
                      std::vector<std::string>& undescribed, int depth = 0) {
    if (iface == nullptr || depth > 30) {
        return;
    }
    const QAccessible::State state = iface->state();
    if (state.focusable && !state.invisible) {
        const QString name = iface->text(QAccessible::Name).trimmed();
        names.push_back(
            name.isEmpty()
                ? std::string("unnamed ") +
                      (iface->object() ? iface->object()->metaObject()->className() : "?")
                : name.toStdString());
        if (iface->text(QAccessible::Description).trimmed().isEmpty()) {
            undescribed.push_back(names.back());
        }
    }
    for (int i = 0; i < iface->childCount(); ++i) {
        collectFocusable(iface->child(i), names, undescribed, depth + 1);
    }
}

TEST_F(ScreenReaderModeTest, EveryFocusableControlOfTheMainWindowHasAName) {
    auto main = std::make_unique<MainWindow>();
    main->setApplicationFolder(programFolder());
    main->show();
    onNextModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    main->NewSession();
    QApplication::processEvents();
    std::vector<std::string> names;
    std::vector<std::string> undescribed;
    collectFocusable(QAccessible::queryAccessibleInterface(main.get()), names, undescribed);
    for (const std::string& name : names) {
        EXPECT_FALSE(name.starts_with("unnamed")) << name;
    }
    EXPECT_EQ(undescribed, std::vector<std::string>{});
    EXPECT_NE(std::find(names.begin(), names.end(), "command"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "output"), names.end());
    SessionWindow* window = main->activeSession();
    ASSERT_NE(window, nullptr);
    // The command box and the output are named after the session, so a player with several
    // open hears which game a command goes to.
    EXPECT_EQ(window->commandBox()->accessibleName(), "command");  // a new session has no name
    window->session().SetSessionName("Dragonkeep");
    EXPECT_EQ(window->commandBox()->accessibleName(), "Dragonkeep command");
    EXPECT_EQ(window->terminalView()->accessibleName(), "Dragonkeep output");
}

TEST_F(ScreenReaderModeTest, TheRecentSessionsPickerIsANamedListEscapeCloses) {
    auto main = std::make_unique<MainWindow>();
    main->setApplicationFolder(programFolder());
    RecentSessionsDialog picker(main.get());
    picker.show();
    QApplication::setActiveWindow(&picker);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
    QWidget* list = QApplication::focusWidget();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(list)->text(QAccessible::Name),
              "Recent sessions");
    QTest::keyClick(list, Qt::Key_Tab);  // the one control: Tab stays on it
    EXPECT_EQ(QApplication::focusWidget(), list);
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(picker.isVisible());
}

}  // namespace
}  // namespace kestrune
