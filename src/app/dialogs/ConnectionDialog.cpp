#include "app/dialogs/ConnectionDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/dialogs/DialogServices.h"
#include "core/session/Session.h"

namespace kestrune {

ConnectionDialog::ConnectionDialog(QWidget* parent)
    : QDialog(parent),
      m_name(new QLineEdit(this)),
      m_host(new QLineEdit(this)),
      m_port(new QLineEdit(this)),
      m_tls(new QCheckBox(QStringLiteral("Use &TLS"), this)),
      m_encoding(new QComboBox(this)),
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
    m_encoding->setObjectName(QStringLiteral("cboEncoding"));
    for (const text::Encoding encoding : text::kEncodings) {
        m_encoding->addItem(QString::fromLatin1(text::EncodingName(encoding)));
    }
    m_message->setObjectName(QStringLiteral("lblMessage"));
    m_button->setObjectName(QStringLiteral("cmdConnect"));
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_message->setWordWrap(true);
    m_button->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Session Name:"), this), 0, 0, 1, 2);
    grid->addWidget(m_name, 1, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Host:"), this), 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("Port:"), this), 2, 1);
    grid->addWidget(m_host, 3, 0);
    grid->addWidget(m_port, 3, 1);
    grid->addWidget(m_tls, 4, 0, 1, 2);
    auto* encodingLabel = new QLabel(QStringLiteral("&Encoding:"), this);
    encodingLabel->setBuddy(m_encoding);
    auto* encoding = new QHBoxLayout;
    encoding->addWidget(encodingLabel);
    encoding->addWidget(m_encoding, 1);
    grid->addLayout(encoding, 5, 0, 1, 2);
    grid->addWidget(m_message, 6, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_button);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 7, 0, 1, 2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 1);
    // 4065 twips wide at 15 twips per pixel; higher than 2535 twips for the TLS box, the encoding
    // and the row of buttons.
    setFixedSize(271, 261);

    m_port->installEventFilter(this);
    connect(m_button, &QPushButton::clicked, this, &ConnectionDialog::onButton);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_cancelled = true;
        reject();
    });
}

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
    if (!ok || rounded < std::numeric_limits<std::int32_t>::min() ||
        rounded > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(rounded);
}

void ConnectionDialog::BindTo(Session& session) {
    m_session = &session;
    m_port->setText(QString::number(session.Port));
    m_host->setText(fromCp1252(session.Host));
    m_name->setText(fromCp1252(session.SessionName()));
    m_tls->setChecked(session.Tls);
    m_encoding->setCurrentIndex(static_cast<int>(session.Encoding));
    if (connectionOpen()) {
        m_message->setText(
            QStringLiteral("These settings will be used for the next connection you make."));
        m_button->setText(QStringLiteral("&Apply"));
    } else {
        m_button->setText(QStringLiteral("&Connect"));
        m_message->clear();
    }
}

bool ConnectionDialog::connectionOpen() const {
    const SocketState state = m_session->State();
    return state == SocketState::Connecting || state == SocketState::Connected;
}

bool ConnectionDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_port && event->type() == QEvent::FocusOut && !parsePort(m_port->text())) {
        // An invalid port keeps the focus; the queued call runs after the focus has moved.
        QTimer::singleShot(0, m_port, [this] { m_port->setFocus(); });
    }
    return QDialog::eventFilter(watched, event);
}

void ConnectionDialog::storeValues() {
    if (m_session == nullptr) {
        return;
    }
    // A port that does not convert (only possible when the dialog is closed with its close
    // command) leaves the session's port as it was.
    if (const auto port = parsePort(m_port->text())) {
        m_session->Port = *port;
    }
    m_session->Host = toCp1252(m_host->text());
    m_session->Tls = m_tls->isChecked();
    m_session->Encoding =
        text::kEncodings[static_cast<std::size_t>(std::max(0, m_encoding->currentIndex()))];
    m_session->SetSessionName(toCp1252(m_name->text()));
}

void ConnectionDialog::onButton() {
    if (m_session == nullptr) {
        accept();
        return;
    }
    if (!parsePort(m_port->text())) {
        m_port->setFocus();
        return;
    }
    if (m_host->text().trimmed().isEmpty()) {
        showMessage(this, QMessageBox::Warning,
                    QStringLiteral("Enter the host name or address of the server."));
        m_host->setFocus();
        return;
    }
    storeValues();
    if (!connectionOpen()) {
        m_session->Connect();
    }
    accept();
}

void ConnectionDialog::done(int result) {
    if (!m_cancelled) {
        storeValues();
    }
    m_cancelled = false;
    m_session = nullptr;
    QDialog::done(result);
}

}  // namespace kestrune
