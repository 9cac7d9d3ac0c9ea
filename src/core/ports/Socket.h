#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrune {

// States as the classic socket control numbers them; callers rely on Connecting and Connected
// only, every other value means there is no usable connection.
enum class SocketState : int {
    Closed = 0,
    Open = 1,
    Listening = 2,
    ConnectionPending = 3,
    ResolvingHost = 4,
    HostResolved = 5,
    Connecting = 6,
    Connected = 7,
    Closing = 8,
    Error = 9,
};

// What a socket reports back, always on the one UI thread and never from inside a call the owner
// made on the socket (Close in particular reports nothing).
class SocketListener {
public:
    virtual ~SocketListener() = default;
    virtual void OnSocketConnect() = 0;
    virtual void OnSocketClose() = 0;  // the peer closed the connection
    virtual void OnSocketDataArrival() = 0;
    virtual void OnSocketError(const std::string& description) = 0;
    // A TLS connection's certificate failed the check: its SHA-256 fingerprint (upper-case hex
    // pairs joined by colons) and what is wrong with it. The attempt has ended; nothing else is
    // reported for it.
    virtual void OnSocketCertificate(const std::string& /*fingerprint*/,
                                     const std::string& /*problem*/) {}
    // No data has arrived for kQuietMilliseconds since the last data arrival.
    virtual void OnSocketQuiet() {}
    static constexpr int kQuietMilliseconds = 150;
};

// An outgoing TCP connection carrying bytes: every char of a string is one byte on the wire.
class Socket {
public:
    virtual ~Socket() = default;

    virtual void SetListener(SocketListener* listener) = 0;

    // Returns at once; success arrives as OnSocketConnect, failure as OnSocketError. Throws
    // kestrune::Error when the request is refused at once (for instance while a connection is
    // already open or pending).
    virtual void Connect(const std::string& host, std::int32_t port) = 0;
    // As Connect, over TLS with the certificate checked against the system's store. A
    // certificate that fails ends the attempt with OnSocketCertificate, unless its SHA-256
    // fingerprint is `acceptedFingerprint` (hex; colons and letter case do not matter). Throws
    // kestrune::Error when TLS is not available: a TLS connection is never made in plain.
    virtual void ConnectTls(const std::string& host, std::int32_t port,
                            const std::string& acceptedFingerprint) = 0;
    // Allowed in any state.
    virtual void Close() = 0;
    virtual void SendData(std::string_view bytes) = 0;
    // Bytes handed to SendData that have not reached the network yet.
    virtual std::size_t BytesWaiting() const = 0;
    // All bytes received so far; nothing stays behind.
    virtual std::string GetData() = 0;

    virtual SocketState State() const = 0;
    virtual std::string RemoteHost() const = 0;
    virtual std::int32_t RemotePort() const = 0;
};

}  // namespace kestrune
