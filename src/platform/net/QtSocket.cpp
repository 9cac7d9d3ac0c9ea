#include "platform/net/QtSocket.h"

#include <QHostAddress>
#include <QScopedValueRollback>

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
}

QtSocket::~QtSocket() {
    m_listener = nullptr;
    m_socket.disconnect(this);
    m_socket.abort();
}

void QtSocket::Connect(const std::string& host, std::int32_t port) {
    if (m_socket.state() != QAbstractSocket::UnconnectedState) {
        throw Error(kInvalidOperation, "Invalid operation at current state", "Socket");
    }
    if (port < 0 || port > 65535) {
        throw Error(kInvalidOperation, "Invalid port number " + std::to_string(port), "Socket");
    }
    m_peerClosed = false;
    m_socket.connectToHost(QString::fromStdString(host), static_cast<quint16>(port));
}

void QtSocket::Close() {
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
    if (m_listener) {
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
    if (error == QAbstractSocket::RemoteHostClosedError || m_closing) {
        return;
    }
    if (m_listener) {
        m_listener->OnSocketError(m_socket.errorString().toStdString());
    }
}

}  // namespace kestrune
