#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "core/ports/Socket.h"

namespace kestrune::test {

// A socket with no network behind it: the test raises its events (the peer accepts, sends,
// closes or fails) by hand, and what arrived waits in `pending` for the session's GetData.
// Tests derive from it to record the calls they care about.
class ManualSocket : public Socket {
public:
    SocketListener* listener = nullptr;
    SocketState state = SocketState::Closed;
    std::string pending;

    void SetListener(SocketListener* l) override { listener = l; }
    void Connect(const std::string&, std::int32_t) override { state = SocketState::Connecting; }
    void ConnectTls(const std::string& host, std::int32_t port, const std::string&) override {
        Connect(host, port);
    }
    void Close() override { state = SocketState::Closed; }
    std::size_t BytesWaiting() const override { return 0; }
    std::string GetData() override { return std::exchange(pending, {}); }
    SocketState State() const override { return state; }
    std::string RemoteHost() const override { return "127.0.0.1"; }
    std::int32_t RemotePort() const override { return 4000; }

    void Accept() {
        state = SocketState::Connected;
        listener->OnSocketConnect();
    }
    void Arrive(std::string bytes) {
        pending += bytes;
        listener->OnSocketDataArrival();
    }
    void PeerCloses() {
        state = SocketState::Closed;
        listener->OnSocketClose();
    }
    void Fail(const std::string& description) {
        state = SocketState::Closed;
        listener->OnSocketError(description);
    }
};

}  // namespace kestrune::test
