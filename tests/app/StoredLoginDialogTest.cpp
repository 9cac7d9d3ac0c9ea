/*
 * Drives a connection dialog bound to a session and checks what reaches the session's login and
 * the fake keyring. Each test binds the dialog, lets the keyring answer, edits fields, then
 * closes, connects or cancels. Keyring results show up only after secrets.Answer(), so it runs
 * once after binding to fill the password field and again after closing, before the stored entries
 * are checked.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "AppFixture.h"
#include "TerminalText.h"
#include "app/dialogs/ConnectionDialog.h"

namespace kestrune {
namespace {

class StoredLoginDialogTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        window = std::make_unique<SessionWindow>(nullptr);
        session().Host = "mud.example.org";
        session().Port = 4000;
        session().SetSessionName("Castle");
        session().Login().SetName("Bob");
        // Put straight into the map, so the request log holds only what the dialog asks for.
        secrets.secrets[{castle, "Bob"}] = "s3cret";
    }
    Session& session() { return window->session(); }
    // The keyring files a password under session name, host and port together with the login name,
    // so this text must match the values given in SetUp. Changing any of them makes a different
    // key.
    const std::string castle = "Castle (mud.example.org port 4000)";
    std::unique_ptr<SessionWindow> window;
};

TEST_F(StoredLoginDialogTest, TheFieldsShowTheLoginAndThePasswordStaysHidden) {
    // Set before BindTo, because the fields are read right after binding.
    session().Login().SetPasswordPrompt("^secret word:");
    ConnectionDialog dialog;
    dialog.BindTo(session());
    EXPECT_EQ(dialog.loginEdit()->text(), QStringLiteral("Bob"));
    EXPECT_EQ(dialog.namePromptEdit()->text().toStdString(), StoredLogin::kDefaultNamePrompt);
    EXPECT_EQ(dialog.passwordPromptEdit()->text(), QStringLiteral("^secret word:"));
    EXPECT_EQ(dialog.passwordEdit()->echoMode(), QLineEdit::Password);
    // The keyring answers later; until then the field is empty.
    EXPECT_TRUE(dialog.passwordEdit()->text().isEmpty());
    secrets.Answer();
    EXPECT_EQ(dialog.passwordEdit()->text(), QStringLiteral("s3cret"));
    EXPECT_TRUE(dialog.keyringLabel()->text().isEmpty());

    // Left alone, nothing is written back.
    dialog.show();
    dialog.close();
    secrets.Answer();
    // Comparing the whole log proves that closing added no write or removal after the first read.
    EXPECT_EQ(secrets.requests, std::vector<std::string>{"read " + castle + " / Bob"});
}

TEST_F(StoredLoginDialogTest, ATypedPasswordGoesToTheKeyringUnderTheNewCharacter) {
    ConnectionDialog dialog;
    dialog.BindTo(session());
    secrets.Answer();
    dialog.show();
    // The stored password is already in its field by now, so the typed "x" is appended to "s3cret"
    // and the result moves from Bob to Ann.
    dialog.loginEdit()->setText(QStringLiteral("Ann"));
    QTest::keyClicks(dialog.passwordEdit(), QStringLiteral("x"));  // typed: "s3cretx"
    dialog.namePromptEdit()->clear();                              // back to the default
    dialog.close();
    secrets.Answer();
    EXPECT_EQ(session().Login().Name(), "Ann");
    EXPECT_EQ(session().Login().NamePrompt(), StoredLogin::kDefaultNamePrompt);
    // count() is used because operator[] would create the missing entry.
    EXPECT_EQ(secrets.secrets.count({castle, "Bob"}), 0u);
    EXPECT_EQ((secrets.secrets[{castle, "Ann"}]), "s3cretx");
    // The password is nowhere the player or a log could see it.
    EXPECT_EQ(screenText(session().Terminal()).find("s3cret"), std::string::npos);

    // A new session name files it anew too, though the field was left alone.
    ConnectionDialog again;
    again.BindTo(session());
    secrets.Answer();
    again.show();
    // Only the name part of the key changes: "Castle (...)" becomes "Keep (...)", with the same
    // host, port and login.
    again.nameEdit()->setText(QStringLiteral("Keep"));
    again.close();
    secrets.Answer();
    EXPECT_EQ(secrets.secrets.count({castle, "Ann"}), 0u);
    EXPECT_EQ((secrets.secrets[{"Keep (mud.example.org port 4000)", "Ann"}]), "s3cretx");
}

TEST_F(StoredLoginDialogTest, WithoutAKeyringTheDialogSaysSoAndNothingIsStored) {
    // Turned off before BindTo, so that the dialog's first request already meets a missing
    // keyring.
    secrets.available = false;
    ConnectionDialog dialog;
    dialog.BindTo(session());
    secrets.Answer();
    EXPECT_EQ(dialog.keyringLabel()->text(),
              QStringLiteral("No keyring is available on this desktop, so the password is not "
                             "stored: it is used only until Kestrune closes."));
    dialog.show();
    QTest::keyClicks(dialog.passwordEdit(), QStringLiteral("typed"));
    dialog.close();
    secrets.Answer();
    EXPECT_EQ(secrets.secrets.size(), 1u);  // only what the test put there
    EXPECT_EQ(screenText(session().Terminal()).find("typed"), std::string::npos);
}

TEST_F(StoredLoginDialogTest, CancelAndAnInvalidPatternStoreNothing) {
    {
        ConnectionDialog dialog;
        dialog.BindTo(session());
        secrets.Answer();
        dialog.show();
        dialog.loginEdit()->setText(QStringLiteral("Ann"));
        QTest::keyClicks(dialog.passwordEdit(), QStringLiteral("other"));
        dialog.cancelButton()->click();
    }
    ConnectionDialog dialog;
    dialog.BindTo(session());
    secrets.Answer();
    dialog.show();
    // A widget reports focus only in the active window, which the hasFocus() check below relies
    // on.
    QApplication::setActiveWindow(&dialog);
    dialog.passwordPromptEdit()->setText(QStringLiteral("(unclosed"));
    dialog.connectButton()->click();
    EXPECT_TRUE(dialog.isVisible());
    // Stops the test here if there is no message, since messages[0] is read next.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.startsWith(
        QStringLiteral("The prompt pattern is not a valid regular expression: ")))
        << messages[0].text.toStdString();
    EXPECT_TRUE(dialog.passwordPromptEdit()->hasFocus());
    dialog.cancelButton()->click();
    secrets.Answer();
    EXPECT_EQ(session().Login().Name(), "Bob");
    EXPECT_EQ(session().Login().PasswordPrompt(), StoredLogin::kDefaultPasswordPrompt);
    EXPECT_EQ((secrets.secrets[{castle, "Bob"}]), "s3cret");
    // One entry means neither the cancelled "Ann" nor the rejected pattern left anything behind.
    EXPECT_EQ(secrets.secrets.size(), 1u);
}

}  // namespace
}  // namespace kestrune
