#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include "AppFixture.h"
#include "TerminalText.h"
#include "app/session/CommandBox.h"
#include "app/session/CommandBoxSplitter.h"
#include "app/session/TerminalView.h"
#include "base/Error.h"
#include "core/commands/KeyBindingCollection.h"
#include "core/terminal/Terminal.h"

namespace kestrune {
namespace {

class SessionWindowTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        window = std::make_unique<SessionWindow>(nullptr);
        window->resize(400, 300);
        window->show();
        QApplication::setActiveWindow(window.get());
        session().SetConnectedWithoutSocket([this](std::string_view b) { sent.emplace_back(b); });
    }
    Session& session() { return window->session(); }
    Terminal& terminal() { return session().Terminal(); }

    void barEvent(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, int parentY) {
        CommandBoxSplitter* bar = window->splitter();
        const QPointF local(5, parentY - bar->y());
        QMouseEvent e(type, local, bar->mapToGlobal(local), button, held, Qt::NoModifier);
        QApplication::sendEvent(bar, &e);
    }
    void drag(int toY, Qt::MouseButton releaseWith = Qt::LeftButton) {
        barEvent(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, window->splitter()->y());
        barEvent(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, toY);
        barEvent(QEvent::MouseButtonRelease, releaseWith, Qt::NoButton, toY);
    }

    std::unique_ptr<SessionWindow> window;
    std::vector<std::string> sent;
};

TEST_F(SessionWindowTest, LayoutKeepsTheCommandBoxHeightAtTheBottom) {
    const int h = window->commandBox()->height();
    EXPECT_EQ(h, 73);  // 1095 twips
    for (const QSize size : {QSize(400, 300), QSize(700, 520), QSize(10, 20)}) {
        window->resize(size);
        const int W = size.width();
        const int H = size.height();
        EXPECT_EQ(window->commandBox()->geometry(), QRect(0, H - h, W, h));
        EXPECT_EQ(window->splitter()->geometry(), QRect(0, H - h - 3, W, 3));
        EXPECT_EQ(window->terminalView()->geometry(), QRect(0, 0, W, std::max(0, H - h - 3)));
    }
}

TEST_F(SessionWindowTest, SplitterRules) {
    const int H = window->height();
    drag(100);  // the box takes everything below the release point
    EXPECT_EQ(window->commandBox()->height(), H - 100);
    EXPECT_EQ(window->terminalView()->height(), 100 - 3);

    drag(-40);  // to the very top: the terminal shrinks to nothing
    EXPECT_EQ(window->commandBox()->height(), H - 3);
    EXPECT_EQ(window->terminalView()->height(), 0);

    drag(H + 50);  // below the bottom: the box height becomes the terminal's top, 0
    EXPECT_EQ(window->commandBox()->height(), 0);
    EXPECT_EQ(window->terminalView()->height(), H - 3);

    drag(150, Qt::RightButton);  // another button ends the drag without applying it
    EXPECT_EQ(window->splitter()->y(), 150);
    EXPECT_EQ(window->commandBox()->height(), 0);
    EXPECT_FALSE(window->splitter()->dragging());
    window->resize(window->width(), H + 1);  // the next layout pass puts the bar back
    EXPECT_EQ(window->splitter()->y(), H + 1 - 3);
}

TEST_F(SessionWindowTest, MinimizedWindowSkipsLayoutUntilRestored) {
    window->showMinimized();
    window->resize(500, 400);
    EXPECT_NE(window->commandBox()->y(), 400 - 73);
    window->showNormal();
    EXPECT_EQ(window->commandBox()->geometry(),
              QRect(0, window->height() - 73, window->width(), 73));
}

TEST_F(SessionWindowTest, EnterEvaluatesTheCommandAndLocalEchoOffHidesAndKeepsNothing) {
    window->commandBox()->setFocus();
    QTest::keyClicks(window->commandBox(), QStringLiteral("look"));
    QTest::keyClick(window->commandBox(), Qt::Key_Return);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), "look\r\n");
    EXPECT_NE(screenText(terminal()).find("look"), std::string::npos);  // local echo

    session().ReceiveData("\xFF\xFB\x01");  // IAC WILL ECHO: the server echoes from now on
    ASSERT_FALSE(terminal().LocalEcho());
    sent.clear();
    QTest::keyClicks(window->commandBox(), QStringLiteral("hunter2"));
    QTest::keyClick(window->commandBox(), Qt::Key_Return);
    EXPECT_EQ(sent, std::vector<std::string>{"hunter2\r\n"});
    EXPECT_EQ(screenText(terminal()).find("hunter2"), std::string::npos);
    session().ReceiveData("\xFF\xFC\x01");  // IAC WONT ECHO: the history is walked again
    QTest::keyClick(window->commandBox(), Qt::Key_PageUp);
    EXPECT_EQ(window->commandBox()->toPlainText(), QStringLiteral("look"));
}

// A pasted line the session's encoding cannot carry is refused whole with a status line; it stays
// in the history, so the player can take it back and change it.
TEST_F(SessionWindowTest, ALineTheEncodingCannotCarryIsRefusedAndKept) {
    session().Encoding = text::Encoding::Windows1252;
    CommandBox* box = window->commandBox();
    box->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("say caf\u00e9 \u2603"));
    window->Paste();
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(sent.empty());
    // The line wraps at this window's width; the loopback tests read it whole.
    EXPECT_NE(screenText(terminal()).find("#The character \u2603 (U+2603) cannot be sent"),
              std::string::npos)
        << screenText(terminal());
    QTest::keyClick(box, Qt::Key_PageUp);
    EXPECT_EQ(box->toPlainText(), QStringLiteral("say caf\u00e9 \u2603"));
    box->clear();
    QApplication::clipboard()->setText(QStringLiteral("say caf\u00e9"));
    window->Paste();
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(sent, std::vector<std::string>{"say caf\xe9\r\n"});
}

// What is typed while the server echoes (a password) is never shown: the box masks it, pasted
// text too, and a half-typed text moves into the masked line and back out.
TEST_F(SessionWindowTest, EchoOffMasksTheCommandBox) {
    CommandBox* box = window->commandBox();
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("ab"));
    EXPECT_FALSE(box->masked());

    session().ReceiveData("\xFF\xFB\x01Password: ");  // IAC WILL ECHO
    ASSERT_TRUE(box->masked());
    QLineEdit* line = box->maskedLine();
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->geometry(), box->rect());  // covers the box
    EXPECT_EQ(QApplication::focusWidget(), line);
    EXPECT_EQ(line->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(box->toPlainText().isEmpty());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("cd"));
    QApplication::clipboard()->setText(QStringLiteral("ef"));
    window->Paste();
    EXPECT_EQ(line->text(), QStringLiteral("abcdef"));
    EXPECT_FALSE(line->displayText().contains(QStringLiteral("a")));
    EXPECT_EQ(line->displayText().size(), 6);

    sent.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(sent, std::vector<std::string>{"abcdef\r\n"});
    EXPECT_TRUE(line->text().isEmpty());
    CommandHistory history = box->history();
    history.Older();
    EXPECT_TRUE(history.Current().empty());  // nothing was kept

    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
    // The window need not be active (the player looks at another one): its keys must still
    // reach the box, not the hidden line.
    QApplication::setActiveWindow(nullptr);
    session().ReceiveData("\xFF\xFC\x01");  // IAC WONT ECHO
    EXPECT_FALSE(box->masked());
    EXPECT_FALSE(line->isVisible());
    EXPECT_EQ(box->toPlainText(), QStringLiteral("x"));
    EXPECT_EQ(window->focusWidget(), box);
}

TEST_F(SessionWindowTest, CharactersTypedIntoTheTerminalGoStraightOut) {
    window->terminalView()->setFocus();
    QTest::keyClick(window->terminalView(), Qt::Key_X);
    QTest::keyClick(window->terminalView(), Qt::Key_Return);
    EXPECT_EQ(sent, (std::vector<std::string>{"x", "\n"}));
}

TEST_F(SessionWindowTest, CopyCutPasteFollowTheFocus) {
    QClipboard* clip = QApplication::clipboard();
    window->commandBox()->setFocus();
    window->commandBox()->setPlainText(QStringLiteral("kill orc"));
    clip->setText(QStringLiteral("old"));
    window->Copy();  // nothing selected: an empty text
    EXPECT_EQ(clip->text(), QString());

    window->commandBox()->selectAll();
    window->Cut();
    EXPECT_EQ(clip->text(), QStringLiteral("kill orc"));
    EXPECT_TRUE(window->commandBox()->toPlainText().isEmpty());
    window->Paste();
    window->Paste();
    EXPECT_EQ(window->commandBox()->toPlainText(), QStringLiteral("kill orckill orc"));

    window->terminalView()->setFocus();
    window->Paste();  // pasting into the terminal does nothing
    EXPECT_EQ(window->commandBox()->toPlainText(), QStringLiteral("kill orckill orc"));
    EXPECT_TRUE(sent.empty());

    // In the terminal Copy and Cut copy its selection, through the clipboard port's code page.
    session().ReceiveData(
        "\x1b[1;1H\xA3"
        "5 \x80 ok");
    const CellSize cell = terminal().CharSize();
    terminal().MouseDown(0, 0);
    terminal().MouseUp(3 * cell.width, 0);  // columns 0 to 3, both included
    window->Cut();
    EXPECT_EQ(clip->text(), QStringLiteral("\u00A35 \u20AC"));
    terminal().MouseUp(0, 0);  // no selection: the clipboard is emptied
    window->Copy();
    EXPECT_EQ(clip->text(), QString());
}

TEST_F(SessionWindowTest, KeyBindingsRunWhateverHasTheFocusAndConsumeTheKey) {
    session().KeyBindings().Add(112, 0, "look\r\n");      // F1
    session().KeyBindings().Add(33, 0, "score\r\n");      // Page Up
    session().KeyBindings().Add(65, 2, "inventory\r\n");  // Ctrl+A
    session().KeyBindings().Add(97, 0, "never\r\n");      // numpad 1: not the digit 1 key
    session().KeyBindings().Add(75, 0, "kick\r\n");       // K: a printable key
    window->terminalView()->setFocus();
    QTest::keyClick(window->terminalView(), Qt::Key_F1);
    QTest::keyClick(window->terminalView(), Qt::Key_K);  // not typed out to the server
    window->commandBox()->setFocus();
    QTest::keyClick(window->commandBox(), Qt::Key_F1);
    QTest::keyClick(window->commandBox(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window->commandBox(), Qt::Key_1);
    EXPECT_EQ(sent,
              (std::vector<std::string>{"look\r\n", "kick\r\n", "look\r\n", "inventory\r\n"}));

    // The bound key is the binding's alone: K types nothing, Page Up walks no history.
    QTest::keyClicks(window->commandBox(), QStringLiteral("walk"));
    EXPECT_EQ(window->commandBox()->toPlainText(), QStringLiteral("1wal"));
    QTest::keyClick(window->commandBox(), Qt::Key_Return);
    sent.clear();
    QTest::keyClick(window->commandBox(), Qt::Key_PageUp);
    EXPECT_EQ(sent, std::vector<std::string>{"score\r\n"});
    EXPECT_TRUE(window->commandBox()->toPlainText().isEmpty());
}

QStringList actionTexts(const QMenu& menu) {
    QStringList out;
    for (const QAction* a : menu.actions()) {
        if (!a->isSeparator()) {
            out << a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (off)"));
        }
    }
    return out;
}

QAction* actionNamed(const QMenu& menu, const QString& text) {
    for (QAction* a : menu.actions()) {
        if (a->text() == text) {
            return a;
        }
    }
    return nullptr;
}

// Right-click on the output: Copy, Paste into the command box, Select All, and Open Link on a
// link. The right button itself leaves the selection alone.
TEST_F(SessionWindowTest, OutputContextMenu) {
    std::vector<std::string> opened;
    window->terminalView()->openAddress = [&](const std::string& a) { opened.push_back(a); };
    session().ReceiveData("\x1b[1;1Hsee https://mud.example/help now\r\nsecond line");
    const CellSize cell = terminal().CharSize();
    auto at = [&](int column, int row) {
        return QPoint(column * cell.width + 1, row * cell.height + 1);
    };
    TerminalView* view = window->terminalView();

    std::unique_ptr<QMenu> plain(view->createContextMenu(at(1, 1)));
    EXPECT_EQ(actionTexts(*plain), (QStringList{"Copy (off)", "Paste", "Select All"}));
    std::unique_ptr<QMenu> onLink(view->createContextMenu(at(10, 0)));
    EXPECT_EQ(actionTexts(*onLink),
              (QStringList{"Copy (off)", "Paste", "Select All", "Open Link"}));
    actionNamed(*onLink, "Open Link")->trigger();
    EXPECT_EQ(opened, std::vector<std::string>{"https://mud.example/help"});

    // A left drag selects "second"; a right click on it keeps that selection.
    QTest::mousePress(view, Qt::LeftButton, {}, at(0, 1));
    QTest::mouseMove(view, at(5, 1));
    QTest::mouseRelease(view, Qt::LeftButton, {}, at(5, 1));
    ASSERT_EQ(terminal().SelectedText(), "second");
    QTest::mousePress(view, Qt::RightButton, {}, at(9, 0));
    QTest::mouseRelease(view, Qt::RightButton, {}, at(9, 0));
    EXPECT_EQ(terminal().SelectedText(), "second");

    std::unique_ptr<QMenu> menu(view->createContextMenu(at(9, 0)));
    actionNamed(*menu, "Copy")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("second"));
    actionNamed(*menu, "Select All")->trigger();
    EXPECT_EQ(terminal().SelectedText(), "see https://mud.example/help now\r\nsecond line");

    QApplication::clipboard()->setText(QStringLiteral("say hi"));
    actionNamed(*menu, "Paste")->trigger();
    EXPECT_EQ(window->commandBox()->toPlainText(), QStringLiteral("say hi"));
    EXPECT_TRUE(window->commandBox()->hasFocus());
    EXPECT_TRUE(sent.empty());  // into the box, not out to the server
}

TEST_F(SessionWindowTest, ShowOptionsRefusesPagesOutsideTheRange) {
    for (int page : {-1, 7}) {
        EXPECT_THROW(window->ShowOptions(page), Error) << page;
    }
}

}  // namespace
}  // namespace kestrune

namespace kestrune {
namespace {

// A socket that records its TLS attempts; the test plays the certificate check's outcome.
class TlsRecordingSocket : public Socket {
public:
    explicit TlsRecordingSocket(std::vector<std::string>& log) : attempts(log) {}
    void SetListener(SocketListener* l) override { listener = l; }
    void Connect(const std::string&, std::int32_t) override { attempts.emplace_back("plain"); }
    void ConnectTls(const std::string& host, std::int32_t port,
                    const std::string& accepted) override {
        attempts.push_back(host + ":" + std::to_string(port) + " [" + accepted + "]");
        state = SocketState::Connecting;
    }
    void Close() override { state = SocketState::Closed; }
    void SendData(std::string_view) override {}
    std::size_t BytesWaiting() const override { return 0; }
    std::string GetData() override { return {}; }
    SocketState State() const override { return state; }
    std::string RemoteHost() const override { return "127.0.0.1"; }
    std::int32_t RemotePort() const override { return 992; }

    std::vector<std::string>& attempts;
    SocketListener* listener = nullptr;
    SocketState state = SocketState::Closed;
};

// A refused certificate asks "Trust this certificate for HOST:PORT?"; No leaves it refused, Yes
// stores the pin and connects again with it, and a later session to the same place uses the
// pin without asking.
TEST_F(AppFixture, RefusedCertificateIsTrustedOnlyWhenThePlayerSaysSo) {
    const std::string fingerprint = "AB:CD:EF";
    for (const bool trust : {false, true}) {
        std::vector<std::string> attempts;
        auto owned = std::make_unique<TlsRecordingSocket>(attempts);
        TlsRecordingSocket* socket = owned.get();
        SessionWindow window(std::move(owned));
        window.session().Host = "mud.example.org";
        window.session().Port = 992;
        window.session().Tls = true;
        DialogServices services;
        services.message = [&](QWidget*, QMessageBox::Icon, const QString& text,
                               QMessageBox::StandardButtons) {
            messages.push_back({QMessageBox::Warning, text});
            return trust ? QMessageBox::Yes : QMessageBox::No;
        };
        setDialogServices(services);
        messages.clear();
        window.session().Connect();
        socket->listener->OnSocketCertificate(fingerprint, "The certificate is self-signed");
        QApplication::processEvents();  // the question is asked once the refusal is handled
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].text.startsWith(
            QStringLiteral("Trust this certificate for mud.example.org:992?")));
        EXPECT_TRUE(messages[0].text.contains(QString::fromStdString(fingerprint)));
        const std::vector<std::string> expected =
            trust ? std::vector<std::string>{"mud.example.org:992 []",
                                             "mud.example.org:992 [" + fingerprint + "]"}
                  : std::vector<std::string>{"mud.example.org:992 []"};
        EXPECT_EQ(attempts, expected);
    }
    // The pin is kept: another session to the same host and port offers it at once.
    std::vector<std::string> attempts;
    SessionWindow later(std::make_unique<TlsRecordingSocket>(attempts));
    later.session().Host = "mud.example.org";
    later.session().Port = 992;
    later.session().Tls = true;
    later.session().Connect();
    EXPECT_EQ(attempts, (std::vector<std::string>{"mud.example.org:992 [" + fingerprint + "]"}));
}

}  // namespace
}  // namespace kestrune
