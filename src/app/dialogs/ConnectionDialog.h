#pragma once

#include <QDialog>

#include <cstdint>
#include <optional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrune {

class Session;

// Edits a session's name, host and port and its stored login (character name, password, prompt
// patterns), and starts the connection. While the session is
// connecting or connected the button only applies the values to the next connection. Cancel
// leaves the session as it was; the window's close command keeps what was typed.
class ConnectionDialog : public QDialog {
    Q_OBJECT

public:
    explicit ConnectionDialog(QWidget* parent = nullptr);

    void BindTo(Session& session);

    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* hostEdit() const { return m_host; }
    QLineEdit* portEdit() const { return m_port; }
    QCheckBox* tlsBox() const { return m_tls; }
    QLineEdit* loginEdit() const { return m_login; }
    QLineEdit* passwordEdit() const { return m_password; }
    QLineEdit* namePromptEdit() const { return m_namePrompt; }
    QLineEdit* passwordPromptEdit() const { return m_passwordPrompt; }
    // What the dialog says about the keyring: empty while it works.
    QLabel* keyringLabel() const { return m_keyring; }
    QLabel* messageLabel() const { return m_message; }
    QPushButton* connectButton() const { return m_button; }
    QPushButton* cancelButton() const { return m_cancel; }

    // A port text as the dialog accepts it: a decimal number with an optional sign and blanks
    // around it, a fraction rounded to the nearest integer (halves to even), within 32 bits.
    static std::optional<std::int32_t> parsePort(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void onButton();
    bool connectionOpen() const;
    void storeValues();
    void askKeyring();
    bool promptsValid();

    Session* m_session = nullptr;
    QLineEdit* m_name;
    QLineEdit* m_host;
    QLineEdit* m_port;
    QCheckBox* m_tls;  // the session's tls="yes"
    QLineEdit* m_login;
    QLineEdit* m_password;
    QLineEdit* m_namePrompt;
    QLineEdit* m_passwordPrompt;
    QLabel* m_keyring;
    // The keyring entry the password field was filled from, and what it held: a password left
    // alone is written again only when the entry's key changes.
    std::string m_secretSession;
    std::string m_secretName;
    QString m_storedPassword;
    QLabel* m_message;
    QPushButton* m_button;
    QPushButton* m_cancel;
    bool m_cancelled = false;
};

}  // namespace kestrune
