/*
 * Edits one session's connection settings, from name, host, port and TLS to the stored login, and
 * can start the connection. BindTo has to come before use: it copies the session's values into the
 * fields and asks the keyring for the password, whose answer may arrive later. storeValues writes
 * the fields back, first from onButton once its checks pass and then from done, where closing the
 * dialog ends up. The key the password was read under is remembered between the two, so a renamed
 * login can take its password along. done drops the session pointer, so the next showing needs a
 * new BindTo.
 */
#include "app/dialogs/ConnectionDialog.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <cmath>
#include <limits>

#include "app/dialogs/DialogServices.h"
#include "base/regex/RegexService.h"
#include "core/session/Session.h"

namespace kestrune {

ConnectionDialog::ConnectionDialog(QWidget* parent)
    : QDialog(parent),
      m_name(new QLineEdit(this)),
      m_host(new QLineEdit(this)),
      m_port(new QLineEdit(this)),
      m_tls(new QCheckBox(QStringLiteral("Use &TLS"), this)),
      m_login(new QLineEdit(this)),
      m_password(new QLineEdit(this)),
      m_namePrompt(new QLineEdit(this)),
      m_passwordPrompt(new QLineEdit(this)),
      m_keyring(new QLabel(this)),
      m_message(new QLabel(this)),
      m_button(new QPushButton(QStringLiteral("&OK"), this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this)) {
    setWindowTitle(QStringLiteral("Connection"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    m_name->setObjectName(QStringLiteral("txtName"));
    m_host->setObjectName(QStringLiteral("txtHost"));
    m_port->setObjectName(QStringLiteral("txtPort"));
    m_tls->setObjectName(QStringLiteral("chkTls"));
    m_login->setObjectName(QStringLiteral("txtLogin"));
    m_password->setObjectName(QStringLiteral("txtPassword"));
    m_namePrompt->setObjectName(QStringLiteral("txtNamePrompt"));
    m_passwordPrompt->setObjectName(QStringLiteral("txtPasswordPrompt"));
    m_keyring->setObjectName(QStringLiteral("lblKeyring"));
    // Never shown, and kept out of the input method's memory and the clipboard.
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData |
                                    Qt::ImhNoPredictiveText);
    m_keyring->setWordWrap(true);
    m_message->setObjectName(QStringLiteral("lblMessage"));
    m_button->setObjectName(QStringLiteral("cmdConnect"));
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_message->setWordWrap(true);
    // Enter in a text field clicks this button, so it goes through the same checks in onButton as
    // a mouse click.
    m_button->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Session Name:"), this), 0, 0, 1, 2);
    grid->addWidget(m_name, 1, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Host:"), this), 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("Port:"), this), 2, 1);
    grid->addWidget(m_host, 3, 0);
    grid->addWidget(m_port, 3, 1);
    grid->addWidget(m_tls, 4, 0, 1, 2);
    // Made without a parent; addLayout below hands it to the outer grid, which then owns it.
    auto* login = new QGridLayout;
    const auto addLoginRow = [&](int row, const QString& caption, QLineEdit* edit) {
        auto* label = new QLabel(caption, this);
        // The letter marked with & in the caption works as a shortcut to the field only through
        // this link.
        label->setBuddy(edit);
        login->addWidget(label, row, 0);
        login->addWidget(edit, row, 1);
    };
    addLoginRow(0, QStringLiteral("C&haracter Name:"), m_login);
    addLoginRow(1, QStringLiteral("Pass&word:"), m_password);
    addLoginRow(2, QStringLiteral("N&ame Prompt:"), m_namePrompt);
    addLoginRow(3, QStringLiteral("Password P&rompt:"), m_passwordPrompt);
    login->addWidget(m_keyring, 4, 0, 1, 2);
    login->setColumnStretch(1, 1);
    grid->addLayout(login, 5, 0, 1, 2);
    grid->addWidget(m_message, 6, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_button);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 7, 0, 1, 2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 1);
    m_namePrompt->setToolTip(QStringLiteral(
        "A regular expression (letter case ignored) for the server's name prompt; empty for the "
        "usual ones"));
    m_passwordPrompt->setToolTip(QStringLiteral(
        "A regular expression (letter case ignored) for the server's password prompt; empty for "
        "the usual ones"));
    // Wider than the 4065 twips of a dialog with host and port alone, so a prompt pattern can be
    // read, and high enough for the stored login and a keyring message of two lines.
    setFixedSize(440, sizeHint().height() + 3 * fontMetrics().lineSpacing());

    m_port->installEventFilter(this);
    connect(m_button, &QPushButton::clicked, this, &ConnectionDialog::onButton);
    // The flag must be set before reject(), which runs done() within the same call, and done()
    // reads it to decide whether to store the fields.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_cancelled = true;
        reject();
    });
}

// Takes a plain decimal number with an optional sign and blanks around it, and rounds it to a
// whole one: "23.5" gives 24, "22.5" gives 22 and ".5" gives 0. Empty text, "1e3" and "23a" do not
// match the pattern and give nullopt.
std::optional<std::int32_t> ConnectionDialog::parsePort(const QString& text) {
    static const QRegularExpression number(
        QStringLiteral("^\\s*([+-]?(?:\\d+(?:\\.\\d*)?|\\.\\d+))\\s*$"));
    const auto match = number.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = match.captured(1).toDouble(&ok);
    const double rounded = std::nearbyint(value);  // the default rounding mode: halves to even
    // The range is tested while the value is still a double, because casting one that does not fit
    // in int32_t is undefined behaviour.
    if (!ok || rounded < std::numeric_limits<std::int32_t>::min() ||
        rounded > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(rounded);
}

// The session is kept as a plain pointer and must stay alive until done() clears it. The pointer
// is set first because askKeyring and connectionOpen below go through it.
void ConnectionDialog::BindTo(Session& session) {
    m_session = &session;
    m_port->setText(QString::number(session.Port));
    m_host->setText(QString::fromStdString(session.Host));
    m_name->setText(QString::fromStdString(session.SessionName()));
    m_tls->setChecked(session.Tls);
    const StoredLogin& login = session.Login();
    m_login->setText(QString::fromStdString(login.Name()));
    m_namePrompt->setText(QString::fromStdString(login.NamePrompt()));
    m_passwordPrompt->setText(QString::fromStdString(login.PasswordPrompt()));
    m_namePrompt->setCursorPosition(0);  // a long pattern shows its beginning
    m_passwordPrompt->setCursorPosition(0);
    askKeyring();
    // Only the caption and message are settled here; onButton asks for the state again at the
    // click and acts on that.
    if (connectionOpen()) {
        m_message->setText(
            QStringLiteral("These settings will be used for the next connection you make."));
        m_button->setText(QStringLiteral("&Apply"));
    } else {
        m_button->setText(QStringLiteral("&Connect"));
        m_message->clear();
    }
}

// The password field is filled from the keyring when it answers; what the player typed in the
// meantime wins. Asking also tells whether there is a keyring at all.
void ConnectionDialog::askKeyring() {
    // These two values are the key the password is read under. storeValues compares them with the
    // session's key at that time and passes them on as the old key.
    m_secretSession = m_session->SecretSession();
    m_secretName = m_session->Login().Name();
    m_storedPassword.clear();
    m_password->clear();
    // From here on the modified flag means that the player typed something: the keyring's answer
    // leaves such a field alone, and storeValues stores it.
    m_password->setModified(false);
    m_keyring->clear();
    const QString noKeyring = QStringLiteral(
        "No keyring is available on this desktop, so the password is not stored: it is used "
        "only until Kestrune closes.");
    SecretStore* store = m_session->Secrets();
    if (store == nullptr) {
        m_keyring->setText(noKeyring);
        return;
    }
    QPointer<ConnectionDialog> self(this);
    Session* session = m_session;
    store->Read(m_secretSession, m_secretName, [self, session, noKeyring](const SecretResult& r) {
        // The answer may come after the dialog was destroyed, closed or bound to another session.
        // QPointer turns null in the first case; the comparison catches the other two without
        // touching the session.
        if (!self || self->m_session != session) {
            return;
        }
        switch (r.status) {
            case SecretStatus::Ok:
                self->m_storedPassword = QString::fromStdString(r.secret);
                if (!self->m_password->isModified()) {
                    // setText resets the modified flag, so a password that came from the keyring
                    // is not taken for a typed one.
                    self->m_password->setText(self->m_storedPassword);
                }
                break;
            // Having no password stored is no error: the field stays as it is and no message
            // appears.
            case SecretStatus::NotFound:
                break;
            case SecretStatus::NoKeyring:
                self->m_keyring->setText(noKeyring);
                break;
            case SecretStatus::Failed:
                self->m_keyring->setText(
                    QStringLiteral("The keyring could not be read (%1), so the password field "
                                   "shows no stored password.")
                        .arg(QString::fromStdString(r.message)));
                break;
        }
    });
}

// Compiles both patterns only to see whether they are accepted. The first that throws is reported
// and gets the focus, so a second bad one shows up at the next click.
bool ConnectionDialog::promptsValid() {
    for (QLineEdit* edit : {m_namePrompt, m_passwordPrompt}) {
        regex::RegExp pattern;
        pattern.SetPattern(edit->text().toStdString());
        try {
            pattern.Compile();
        } catch (const regex::RegexError& e) {
            showMessage(this, QMessageBox::Warning,
                        QStringLiteral("The prompt pattern is not a valid regular expression: %1")
                            .arg(QString::fromStdString(e.what())));
            edit->setFocus();
            return false;
        }
    }
    return true;
}

// A connection still being made counts as open, so onButton does not call Connect a second time.
// Needs a bound session.
bool ConnectionDialog::connectionOpen() const {
    const SocketState state = m_session->State();
    return state == SocketState::Connecting || state == SocketState::Connected;
}

// The event is only watched and still goes on to the base class, so the field handles its loss of
// focus as usual.
bool ConnectionDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_port && event->type() == QEvent::FocusOut && !parsePort(m_port->text())) {
        // An invalid port keeps the focus; the queued call runs after the focus has moved.
        QTimer::singleShot(0, m_port, [this] { m_port->setFocus(); });
    }
    return QDialog::eventFilter(watched, event);
}

// Runs twice when the button closes the dialog, from onButton and again from done, so a repeat
// must do no harm. Without a bound session it does nothing.
void ConnectionDialog::storeValues() {
    if (m_session == nullptr) {
        return;
    }
    // A port that does not convert (only possible when the dialog is closed with its close
    // command) leaves the session's port as it was.
    if (const auto port = parsePort(m_port->text())) {
        m_session->Port = *port;
    }
    m_session->Host = m_host->text().toStdString();
    m_session->Tls = m_tls->isChecked();
    m_session->SetSessionName(m_name->text().toStdString());
    StoredLogin& login = m_session->Login();
    // The name is part of the key the password is filed under, so it has to be set before the
    // comparison below. Blanks around it are cut, whereas the password is taken exactly as typed.
    login.SetName(m_login->text().trimmed().toStdString());
    login.SetNamePrompt(m_namePrompt->text().toStdString());
    login.SetPasswordPrompt(m_passwordPrompt->text().toStdString());
    // A typed password is stored; one left as the keyring gave it moves along when the session
    // or the character it is filed under changed.
    const bool keyChanged =
        m_session->SecretSession() != m_secretSession || login.Name() != m_secretName;
    // If the password was read for "elf" and the name is now "orc", the untouched field is stored
    // again, with "elf" passed as the old name. A field the player emptied counts as modified and
    // is passed on as an empty password; one that was empty all along is skipped.
    if (m_password->isModified() || (keyChanged && !m_password->text().isEmpty())) {
        m_session->StoreLoginPassword(m_password->text().toStdString(), m_secretSession,
                                      m_secretName);
        // Stored once: closing after the button stores the values again.
        m_secretSession = m_session->SecretSession();
        m_secretName = login.Name();
        m_storedPassword = m_password->text();
        m_password->setModified(false);
    }
}

// All checks come before storeValues, so a refused click leaves the session unchanged and the
// dialog open.
void ConnectionDialog::onButton() {
    if (m_session == nullptr) {
        accept();
        return;
    }
    // Enter pressed in the port field gets here without moving the focus, so eventFilter has not
    // checked the text yet.
    if (!parsePort(m_port->text())) {
        m_port->setFocus();
        return;
    }
    if (!promptsValid()) {
        return;
    }
    if (m_host->text().trimmed().isEmpty()) {
        showMessage(this, QMessageBox::Warning,
                    QStringLiteral("Enter the host name or address of the server."));
        m_host->setFocus();
        return;
    }
    // The values go into the session before Connect, so that the new settings are in place for it,
    // and accept() comes last because it leads to done(), which clears m_session.
    storeValues();
    if (!connectionOpen()) {
        m_session->Connect();
    }
    accept();
}

// accept() and reject() both end here, so Escape and the window's close button store the fields
// too; only the Cancel button leaves them unstored.
void ConnectionDialog::done(int result) {
    if (!m_cancelled) {
        storeValues();
    }
    m_cancelled = false;
    // Cleared before the base class call, which emits finished(): a slot that binds the dialog
    // again there keeps its new session. A late keyring answer is also ignored from here on.
    m_session = nullptr;
    QDialog::done(result);
}

}  // namespace kestrune
