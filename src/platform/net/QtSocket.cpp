#include "platform/net/QtSocket.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QScopedValueRollback>
#include <QSslCertificate>
#include <QStringList>
#include <cctype>

#include "base/Error.h"

namespace kestrune {

namespace {

// The classic socket control's number for "operation not allowed in the current state".
constexpr std::int32_t kInvalidOperation = 40020;

}  // namespace

QtSocket::QtSocket(QObject* parent) : QObject(parent) {
    m_socket.setReadBufferSize(static_cast<qint64>(kReadBufferSize));
    connect(&m_socket, &QTcpSocket::connected, this, &QtSocket::onConnected);
    connect(&m_socket, &QTcpSocket::disconnected, this, &QtSocket::onDisconnected);
    connect(&m_socket, &QTcpSocket::readyRead, this, &QtSocket::onReadyRead);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &QtSocket::onErrorOccurred);
    connect(&m_socket, &QSslSocket::encrypted, this, [this] {
        if (m_listener) {
            m_listener->OnSocketConnect();
        }
    });
    connect(&m_socket, &QSslSocket::sslErrors, this, &QtSocket::onSslErrors);
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(SocketListener::kQuietMilliseconds);
    connect(&m_quiet, &QTimer::timeout, this, [this] {
        if (m_listener && m_socket.state() == QAbstractSocket::ConnectedState) {
            m_listener->OnSocketQuiet();
        }
    });
}

QtSocket::~QtSocket() {
    m_listener = nullptr;
    m_socket.disconnect(this);
    m_socket.abort();
}

void QtSocket::CheckState(std::int32_t port) {
    if (m_socket.state() != QAbstractSocket::UnconnectedState) {
        throw Error(kInvalidOperation, "Invalid operation at current state", "Socket");
    }
    if (port < 0 || port > 65535) {
        throw Error(kInvalidOperation, "Invalid port number " + std::to_string(port), "Socket");
    }
    m_peerClosed = false;
    m_certificateRefused = false;
}

void QtSocket::Connect(const std::string& host, std::int32_t port) {
    CheckState(port);
    m_tls = false;
    m_socket.connectToHost(QString::fromStdString(host), static_cast<quint16>(port));
}

void QtSocket::ConnectTls(const std::string& host, std::int32_t port,
                          const std::string& acceptedFingerprint) {
    if (!QSslSocket::supportsSsl()) {
        throw Error(kInvalidOperation, "TLS is not available on this system", "Socket");
    }
    CheckState(port);
    m_tls = true;
    m_accepted = NormalFingerprint(acceptedFingerprint);
    m_socket.connectToHostEncrypted(QString::fromStdString(host), static_cast<quint16>(port));
}

std::string QtSocket::NormalFingerprint(const std::string& text) {
    std::string hex;
    for (const char c : text) {
        if (std::isxdigit(static_cast<unsigned char>(c))) {
            hex.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        } else if (c != ':' && c != ' ') {
            return {};
        }
    }
    if (hex.size() != 64) {
        return {};
    }
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        if (!out.empty()) {
            out.push_back(':');
        }
        out.append(hex, i, 2);
    }
    return out;
}

void QtSocket::onSslErrors(const QList<QSslError>& errors) {
    const QByteArray digest =
        QCryptographicHash::hash(m_socket.peerCertificate().toDer(), QCryptographicHash::Sha256);
    const std::string fingerprint = NormalFingerprint(digest.toHex().toStdString());
    if (!m_accepted.empty() && fingerprint == m_accepted) {
        m_socket.ignoreSslErrors();  // the certificate the user chose to trust
        return;
    }
    QStringList problems;
    for (const QSslError& error : errors) {
        if (!problems.contains(error.errorString())) {
            problems.append(error.errorString());
        }
    }
    m_certificateRefused = true;
    m_closing = true;
    m_socket.abort();
    m_closing = false;
    if (m_listener) {
        m_listener->OnSocketCertificate(fingerprint,
                                        problems.join(QStringLiteral("; ")).toStdString());
    }
}

void QtSocket::Close() {
    m_quiet.stop();
    m_peerClosed = false;
    m_closing = true;
    m_socket.abort();
    m_closing = false;
}

void QtSocket::SendData(std::string_view bytes) {
    if (m_socket.state() == QAbstractSocket::ConnectedState && !bytes.empty()) {
        m_socket.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
}

std::size_t QtSocket::BytesWaiting() const {
    return static_cast<std::size_t>(m_socket.bytesToWrite());
}

std::string QtSocket::GetData() {
    const QByteArray data = m_socket.readAll();
    return std::string(data.constData(), static_cast<std::size_t>(data.size()));
}

SocketState QtSocket::State() const {
    switch (m_socket.state()) {
        case QAbstractSocket::HostLookupState:
            // Counted as connecting: a second Connect during the lookup must be refused too.
        case QAbstractSocket::ConnectingState:
            return SocketState::Connecting;
        case QAbstractSocket::ConnectedState:
            return SocketState::Connected;
        case QAbstractSocket::ClosingState:
            return SocketState::Closing;
        case QAbstractSocket::BoundState:
            return SocketState::Open;
        case QAbstractSocket::ListeningState:
            return SocketState::Listening;
        case QAbstractSocket::UnconnectedState:
            break;
    }
    return SocketState::Closed;
}

std::string QtSocket::RemoteHost() const {
    return m_socket.peerAddress().toString().toStdString();
}

std::int32_t QtSocket::RemotePort() const {
    return m_socket.peerPort();
}

void QtSocket::onConnected() {
    // Over TLS the connection counts once the handshake is done (encrypted).
    if (m_listener && !m_tls) {
        m_listener->OnSocketConnect();
    }
}

void QtSocket::onDisconnected() {
    if (!m_closing) {
        m_peerClosed = true;
        deliver();
    }
}

void QtSocket::onReadyRead() {
    deliver();
}

// Qt raises no readyRead while one is being handled, so bytes read in while the listener ran a
// nested event loop (a script's message box) would otherwise wait for the peer's next packet, and
// a close seen meanwhile would throw them away. Both are handed over once the arrival has ended,
// the bytes first, never in the middle of it.
void QtSocket::deliver() {
    if (!m_listener || m_closing || m_inArrival) {
        return;
    }
    if (m_socket.bytesAvailable() > 0) {
        {
            const QScopedValueRollback<bool> inArrival(m_inArrival, true);
            m_listener->OnSocketDataArrival();
        }
        m_quiet.start();
        if (m_socket.bytesAvailable() > 0 || m_peerClosed) {
            QMetaObject::invokeMethod(this, &QtSocket::deliver, Qt::QueuedConnection);
        }
        return;
    }
    if (m_peerClosed) {
        m_peerClosed = false;
        m_listener->OnSocketClose();
    }
}

void QtSocket::onErrorOccurred(QAbstractSocket::SocketError error) {
    // The peer closing is an ordinary end of the connection, reported by disconnected().
    if (error == QAbstractSocket::RemoteHostClosedError || m_closing || m_certificateRefused) {
        return;
    }
    if (m_listener) {
        m_listener->OnSocketError(m_socket.errorString().toStdString());
    }
}

}  // namespace kestrune
