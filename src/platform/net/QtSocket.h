#pragma once

#include <QObject>
#include <QSslError>
#include <QSslSocket>
#include <QTimer>

#include "core/ports/Socket.h"

namespace kestrune {

// The Socket port on Qt Network. Events are delivered from the Qt event loop of the thread that
// owns the object; a peer's close is reported as OnSocketClose, never as an error.
class QtSocket : public QObject, public Socket {
    Q_OBJECT
public:
    // The most bytes one data arrival hands over. Qt would otherwise gather everything the peer
    // sent while the session was busy into one chunk, and the incoming pipeline (substitutes
    // rewrite a chunk in place) grows worse than linearly with the chunk's size; the classic
    // socket control also delivered a few kilobytes at a time.
    static constexpr std::size_t kReadBufferSize = 16 * 1024;

    explicit QtSocket(QObject* parent = nullptr);
    ~QtSocket() override;

    void SetListener(SocketListener* listener) override { m_listener = listener; }
    void Connect(const std::string& host, std::int32_t port) override;
    void ConnectTls(const std::string& host, std::int32_t port,
                    const std::string& acceptedFingerprint) override;
    // "AB:CD:..." from any spelling of a SHA-256 fingerprint; empty when it is not one.
    static std::string NormalFingerprint(const std::string& text);
    void Close() override;
    void SendData(std::string_view bytes) override;
    std::size_t BytesWaiting() const override;
    std::string GetData() override;
    SocketState State() const override;
    std::string RemoteHost() const override;
    std::int32_t RemotePort() const override;

private:
    void onConnected();
    void onDisconnected();
    void onReadyRead();
    void deliver();
    void onErrorOccurred(QAbstractSocket::SocketError error);
    void onSslErrors(const QList<QSslError>& errors);
    void CheckState(std::int32_t port);

    QSslSocket m_socket;  // plain TCP unless ConnectTls started it encrypted
    bool m_tls = false;
    std::string m_accepted;  // the fingerprint the user trusts, normalised
    bool m_certificateRefused = false;
    QTimer m_quiet;  // restarted by every data arrival; its timeout is OnSocketQuiet
    SocketListener* m_listener = nullptr;
    // Set while Close runs, so that Qt's disconnected signal from our own close reports nothing.
    bool m_closing = false;
    // Set while the listener handles a data arrival; a close seen meanwhile waits in m_peerClosed.
    bool m_inArrival = false;
    bool m_peerClosed = false;
};

}  // namespace kestrune
