#include "support/ReflectingServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "support/Loopback.h"

namespace kestrune::test {

namespace {

constexpr unsigned char IAC = 255, WILL = 251, WONT = 252, DO = 253, DONT = 254, AYT = 246,
                        NOP = 241;

}  // namespace

ReflectingServer::ReflectingServer() {
    listenFd_ = ListenOnLoopback(1, port_);
}

ReflectingServer::~ReflectingServer() {
    if (thread_.joinable()) {
        thread_.join();
    }
    ::close(listenFd_);
}

void ReflectingServer::Start() {
    thread_ = std::thread([this] { Run(); });
}

bool ReflectingServer::Finish() {
    if (thread_.joinable()) {
        thread_.join();
    }
    return failure_.empty() && rounds_ < kMaxRounds;
}

void ReflectingServer::Run() {
    pollfd accepting{listenFd_, POLLIN, 0};
    if (::poll(&accepting, 1, 20000) != 1) {
        failure_ = "no client";
        return;
    }
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
        failure_ = "accept failed";
        return;
    }
    std::string out;
    for (const int option : {1, 3, 5, 24, 25, 31, 39, 42, 69, 70, 86, 91, 200, 201}) {
        for (const unsigned char verb : {WILL, DO}) {
            out += {static_cast<char>(IAC), static_cast<char>(verb), static_cast<char>(option)};
        }
    }
    std::string pending;
    for (;;) {
        out += {static_cast<char>(IAC), static_cast<char>(AYT)};
        if (!SendAll(fd, out)) {
            failure_ = "send failed";
            break;
        }
        out.clear();
        // The client's replies up to the NOP that answers this round's AYT.
        const std::string nop{static_cast<char>(IAC), static_cast<char>(NOP)};
        std::size_t end;
        while ((end = pending.find(nop)) == std::string::npos) {
            pollfd reading{fd, POLLIN, 0};
            char buffer[4096];
            const ssize_t n =
                ::poll(&reading, 1, 10000) == 1 ? ::recv(fd, buffer, sizeof buffer, 0) : -1;
            if (n <= 0) {
                failure_ = "the client stopped answering";
                break;
            }
            pending.append(buffer, static_cast<std::size_t>(n));
        }
        if (!failure_.empty()) {
            break;
        }
        int negotiated = 0;
        for (std::size_t i = 0; i + 2 < end + 1 && i + 2 < pending.size(); ++i) {
            const auto verb = static_cast<unsigned char>(pending[i + 1]);
            if (static_cast<unsigned char>(pending[i]) != IAC || verb < WILL || verb > DONT) {
                continue;
            }
            const unsigned char answer = verb == WILL   ? DO
                                         : verb == DO   ? WILL
                                         : verb == WONT ? DONT
                                                        : WONT;
            out += {static_cast<char>(IAC), static_cast<char>(answer), pending[i + 2]};
            ++negotiated;
            i += 2;
        }
        pending.erase(0, end + nop.size());
        negotiations_ += negotiated;
        if (negotiated == 0 || ++rounds_ >= kMaxRounds) {
            break;
        }
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

}  // namespace kestrune::test
