#include "support/LoginServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "support/Loopback.h"

namespace kestrune::test {

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kIac = '\xff';
constexpr char kGa = '\xf9';
constexpr char kSb = '\xfa';
constexpr char kSe = '\xf0';
constexpr char kWill = '\xfb';
constexpr char kWont = '\xfc';
constexpr char kDo = '\xfd';
constexpr char kDont = '\xfe';
constexpr char kEcho = '\x01';

int MillisecondsUntil(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

}  // namespace

LoginServer::LoginServer(std::string name, std::string password, PromptEnd end)
    : name_(std::move(name)), password_(std::move(password)), end_(end) {
    listenFd_ = ListenOnLoopback(1, port_);
    OpenWakePipe(wakePipe_);
}

LoginServer::~LoginServer() {
    StopServer(wakePipe_, thread_, {listenFd_, clientFd_, wakePipe_[0], wakePipe_[1]});
}

void LoginServer::Start(std::chrono::milliseconds timeout) {
    thread_ = std::thread([this, timeout] { Run(timeout); });
}

bool LoginServer::SendAll(const std::string& bytes) {
    return test::SendAll(clientFd_, bytes);
}

bool LoginServer::ReadLine(std::string& line, Clock::time_point deadline) {
    while (true) {
        const std::size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
            changed_.notify_all();
            return true;
        }
        pollfd fds[2] = {{clientFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, MillisecondsUntil(deadline)) <= 0 || fds[1].revents) {
            return false;
        }
        char buffer[4096];
        const ssize_t n = ::recv(clientFd_, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return false;
        }
        // Telnet commands out (RFC 854): IAC IAC is a data byte, a negotiation is three bytes,
        // a subnegotiation runs to IAC SE, any other command is two; CR NUL is a bare CR.
        for (ssize_t i = 0; i < n; ++i) {
            const char c = buffer[i];
            if (telnetSkip_ > 0) {
                --telnetSkip_;
            } else if (afterIac_) {
                afterIac_ = false;
                if (c == kIac && !inSubnegotiation_) {
                    pending_ += c;
                } else if (c == kSb) {
                    inSubnegotiation_ = true;
                } else if (c == kSe) {
                    inSubnegotiation_ = false;
                } else if (c == kWill || c == kWont || c == kDo || c == kDont) {
                    telnetSkip_ = 1;
                }
            } else if (c == kIac) {
                afterIac_ = true;
            } else if (!inSubnegotiation_ && c != '\0') {
                pending_ += c;
            }
        }
    }
}

void LoginServer::Finish(std::string outcome) {
    std::lock_guard lock(mutex_);
    if (outcome_.empty()) {
        outcome_ = std::move(outcome);
    }
    changed_.notify_all();
}

void LoginServer::Run(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    pollfd accepting[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    if (::poll(accepting, 2, MillisecondsUntil(deadline)) <= 0 || accepting[1].revents) {
        Finish("no client connected");
        return;
    }
    clientFd_ = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (clientFd_ < 0) {
        Finish(std::string("accept: ") + std::strerror(errno));
        return;
    }
    const std::string promptEnd = end_ == PromptEnd::GoAhead    ? std::string{kIac, kGa}
                                  : end_ == PromptEnd::LineFeed ? std::string("\r\n")
                                                                : std::string();
    std::string name;
    if (!SendAll(std::string("Welcome to the login test server.\r\n\r\n") + kNamePrompt +
                 promptEnd) ||
        !ReadLine(name, deadline)) {
        Finish("no name arrived");
        return;
    }
    if (name != name_) {
        SendAll("There is no character called " + name + ".\r\n");
        Finish("unknown name");
        return;
    }
    std::string password;
    if (!SendAll(std::string{kIac, kWill, kEcho} + kPasswordPrompt + promptEnd) ||
        !ReadLine(password, deadline)) {
        Finish("no password arrived");
        return;
    }
    SendAll(std::string{kIac, kWont, kEcho} + "\r\n");
    if (password != password_) {
        SendAll("Wrong password.\r\n");
        Finish("wrong password");
        return;
    }
    SendAll("Welcome back, " + name + "!\r\n");
    Finish("welcome");
    // Whatever else the client sends is recorded, until it closes.
    std::string more;
    while (ReadLine(more, deadline)) {
    }
}

std::string LoginServer::WaitOutcome(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return !outcome_.empty(); });
    return outcome_;
}

std::vector<std::string> LoginServer::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool LoginServer::WaitLines(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return lines_.size() >= count; });
}

}  // namespace kestrune::test
