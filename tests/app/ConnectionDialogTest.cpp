/*
 * Drives the connection dialog against a real session inside a session window, checking both
 * directions: BindTo fills the fields from the session, and the way the dialog is left decides
 * what goes back. Connect or Apply stores the fields, closing the window stores them without
 * connecting, and Cancel stores nothing. Whether a connection was tried is read from the text on
 * the session's terminal, and refusals are read from the fixture's recorded messages. The last
 * test needs no window, as it calls the port parser directly.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "AppFixture.h"
#include "TerminalText.h"
#include "app/dialogs/ConnectionDialog.h"

namespace kestrune {
namespace {

// Each test starts from the same session: "Castle" at mud.example.org, port 4000. The tests of
// refusal and cancelling compare against these literals, so changing one in SetUp means changing
// it there too.
class ConnectionDialogTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // The base SetUp has to come first, and the session belongs to this window, so references
        // from session() hold only while the window lives.
        window = std::make_unique<SessionWindow>(nullptr);
        window->show();
        session().Host = "mud.example.org";
        session().Port = 4000;
        session().SetSessionName("Castle");
    }
    Session& session() { return window->session(); }
    bool connectAttempted() {
        return screenText(session().Terminal()).find("#Connecting to ") != std::string::npos;
    }
    std::unique_ptr<SessionWindow> window;
};

TEST_F(ConnectionDialogTest, NotConnectedButtonStoresAndConnects) {
    ConnectionDialog dialog;
    dialog.BindTo(session());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Connection"));
    EXPECT_EQ(dialog.nameEdit()->text(), QStringLiteral("Castle"));
    EXPECT_EQ(dialog.hostEdit()->text(), QStringLiteral("mud.example.org"));
    EXPECT_EQ(dialog.portEdit()->text(), QStringLiteral("4000"));
    EXPECT_EQ(dialog.connectButton()->text(), QStringLiteral("&Connect"));
    EXPECT_TRUE(dialog.messageLabel()->text().isEmpty());
    EXPECT_TRUE(dialog.connectButton()->isDefault());

    dialog.nameEdit()->setText(QStringLiteral("Keep"));
    dialog.hostEdit()->setText(QStringLiteral("127.0.0.1"));
    // The blanks around the number are deliberate: the port field must accept them, and 23 has to
    // arrive in the session.
    dialog.portEdit()->setText(QStringLiteral(" 23 "));
    dialog.connectButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(session().SessionName(), "Keep");
    // The new name must reach the window's title as well as the session, without a further call
    // from the test.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Keep"));
    EXPECT_EQ(session().Host, "127.0.0.1");
    EXPECT_EQ(session().Port, 23);
    EXPECT_NE(screenText(session().Terminal()).find("#Connecting to 127.0.0.1 port 23."),
              std::string::npos);
}

TEST_F(ConnectionDialogTest, ConnectedButtonAppliesWithoutReconnecting) {
    std::vector<std::string> sent;
    // Puts the session in the connected state with no network behind it; what it would send goes
    // to the callback. This has to precede BindTo, since the button's text and the message are
    // checked right after binding.
    session().SetConnectedWithoutSocket([&](std::string_view b) { sent.emplace_back(b); });
    ConnectionDialog dialog;
    dialog.BindTo(session());
    EXPECT_EQ(dialog.connectButton()->text(), QStringLiteral("&Apply"));
    EXPECT_EQ(dialog.messageLabel()->text(),
              QStringLiteral("These settings will be used for the next connection you make."));
    dialog.portEdit()->setText(QStringLiteral("5000"));
    dialog.connectButton()->click();
    EXPECT_EQ(session().Port, 5000);
    // The new port is stored at once, yet no attempt may follow, because the running connection
    // stays and 5000 waits for the next one.
    EXPECT_FALSE(connectAttempted());
}

TEST_F(ConnectionDialogTest, CloseCommandStoresWithoutConnecting) {
    ConnectionDialog dialog;
    dialog.BindTo(session());
    dialog.nameEdit()->setText(QStringLiteral("Renamed"));
    dialog.portEdit()->setText(QStringLiteral("4001"));
    // QDialog's own close handling calls reject() for a visible dialog but just accepts the event
    // for a hidden one, so the dialog is shown before it is closed.
    dialog.show();
    dialog.close();
    EXPECT_EQ(session().SessionName(), "Renamed");
    EXPECT_EQ(session().Port, 4001);
    EXPECT_FALSE(connectAttempted());
}

TEST_F(ConnectionDialogTest, TlsBoxFollowsTheSession) {
    // Both starting values are tried, and the box is flipped each time. A box stuck on one value,
    // or a close that stores nothing, would pass one turn at most.
    for (const bool tls : {true, false}) {
        session().Tls = tls;
        ConnectionDialog dialog;
        dialog.BindTo(session());
        EXPECT_EQ(dialog.tlsBox()->isChecked(), tls);
        dialog.tlsBox()->setChecked(!tls);
        dialog.show();
        dialog.close();
        EXPECT_EQ(session().Tls, !tls);
    }
}

TEST_F(ConnectionDialogTest, ReconnectBoxFollowsTheSession) {
    for (const bool reconnect : {true, false}) {
        session().AutoReconnect = reconnect;
        // A new dialog for each turn, so that the box is filled from the value just set and not
        // left over from the turn before.
        ConnectionDialog dialog;
        dialog.BindTo(session());
        EXPECT_EQ(dialog.reconnectBox()->isChecked(), reconnect);
        dialog.reconnectBox()->setChecked(!reconnect);
        dialog.show();
        dialog.close();
        EXPECT_EQ(session().AutoReconnect, !reconnect);
    }
}

TEST_F(ConnectionDialogTest, EncodingChoiceFollowsTheSession) {
    // Windows-1252 is set first so that the later change to utf-8 is a real one: the session's
    // value must differ before and after the close.
    session().Encoding = text::Encoding::Windows1252;
    ConnectionDialog dialog;
    dialog.BindTo(session());
    EXPECT_EQ(dialog.encodingBox()->currentText(), QStringLiteral("windows-1252"));
    dialog.encodingBox()->setCurrentText(QStringLiteral("utf-8"));
    dialog.show();
    dialog.close();
    EXPECT_EQ(session().Encoding, text::Encoding::Utf8);
}

TEST_F(ConnectionDialogTest, InvalidPortKeepsTheFocusAndTheButtonFromActing) {
    ConnectionDialog dialog;
    dialog.BindTo(session());
    dialog.show();
    // A widget has the keyboard focus only inside the active window, so without this call the
    // hasFocus() check below could fail for a reason unrelated to the port.
    QApplication::setActiveWindow(&dialog);
    dialog.portEdit()->setFocus();
    dialog.portEdit()->setText(QStringLiteral("abc"));
    // Moving to the host field is what makes the dialog look at "abc". Pending events are then
    // handled, so a focus change that was queued has happened before the check.
    dialog.hostEdit()->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(dialog.portEdit()->hasFocus());
    // The click must have no effect while the port is invalid: the dialog stays open, port 4000 is
    // kept and nothing is printed on the terminal.
    dialog.connectButton()->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(session().Port, 4000);
    EXPECT_FALSE(connectAttempted());
}

TEST_F(ConnectionDialogTest, AnEmptyHostIsRefusedWithAMessageAndTheDialogStays) {
    // A host of three blanks counts as empty, just like a null string. The messages are cleared on
    // each turn, so the count of one holds for each case separately.
    for (const QString& host : {QString(), QStringLiteral("   ")}) {
        messages.clear();
        ConnectionDialog dialog;
        dialog.BindTo(session());
        dialog.show();
        dialog.hostEdit()->setText(host);
        dialog.connectButton()->click();
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].icon, QMessageBox::Warning);
        EXPECT_EQ(messages[0].text,
                  QStringLiteral("Enter the host name or address of the server."));
        // The refusal comes before anything is stored; otherwise the old host would have been
        // overwritten by the blank one.
        EXPECT_EQ(session().Host, "mud.example.org");
        EXPECT_FALSE(connectAttempted());
    }
}

TEST_F(ConnectionDialogTest, CancelLeavesTheSessionAsItWas) {
    ConnectionDialog dialog;
    dialog.BindTo(session());
    dialog.show();
    EXPECT_EQ(dialog.cancelButton()->text(), QStringLiteral("Cancel"));
    dialog.nameEdit()->setText(QStringLiteral("Renamed"));
    dialog.hostEdit()->setText(QStringLiteral("other.example"));
    // Cancel differs from the window's close command: both leave without connecting, but here the
    // edited name and host are dropped.
    dialog.cancelButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(session().SessionName(), "Castle");
    EXPECT_EQ(session().Host, "mud.example.org");
    EXPECT_FALSE(connectAttempted());
}

// Fractions round to the nearest whole number and halves go to the even one: 23.5 and 24.5 both
// give 24, and .5 gives 0. The result must fit 32 signed bits, so 2147483647 passes and 2147483648
// yields no value. A negative number is still parsed, so -7 comes back as it is; the parser does
// no check for a usable port range.
TEST(ConnectionDialogPort, Conversion) {
    const std::vector<std::pair<QString, std::optional<std::int32_t>>> cases = {
        {"23", 23},
        {" 23 ", 23},
        {"+23", 23},
        {"-7", -7},
        {"23.5", 24},
        {"24.5", 24},
        {"23.49", 23},
        {".5", 0},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"2 3", std::nullopt},
        {"0x17", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        // The text is added to the failure output, since the comparison alone would not tell which
        // case failed.
        EXPECT_EQ(ConnectionDialog::parsePort(text), expected) << text.toStdString();
    }
}

}  // namespace
}  // namespace kestrune
