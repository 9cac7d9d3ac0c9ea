#pragma once

#include <cstdint>
#include <string>
#include <thread>

namespace kestrune::test {

// A hostile telnet server on 127.0.0.1 for one client: it opens with WILL and DO for a set of
// options, then acknowledges every negotiation the client sends (WILL -> DO, DO -> WILL, WONT
// -> DONT, DONT -> WONT), round after round. Each round ends with IAC AYT, whose IAC NOP answer
// marks the end of the client's replies, so the server knows without waiting for time when a
// round brought no negotiation back: then it closes. A client that loops keeps it going until
// the round limit.
class ReflectingServer {
public:
    static constexpr int kMaxRounds = 50;

    ReflectingServer();  // listens at once
    ~ReflectingServer();
    ReflectingServer(const ReflectingServer&) = delete;
    ReflectingServer& operator=(const ReflectingServer&) = delete;

    std::uint16_t port() const { return port_; }
    void Start();
    // Waits for the end; false when it failed (no client, a timeout) or hit the round limit.
    bool Finish();

    // Rounds in which the client still negotiated, and the negotiations it sent in all.
    int rounds() const { return rounds_; }
    int negotiations() const { return negotiations_; }
    const std::string& failure() const { return failure_; }

private:
    void Run();

    int listenFd_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
    int rounds_ = 0;
    int negotiations_ = 0;
    std::string failure_;
};

}  // namespace kestrune::test
