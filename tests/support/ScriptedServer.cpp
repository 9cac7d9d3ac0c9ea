#include "support/ScriptedServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "support/Loopback.h"

namespace kestrune::test {

using Clock = std::chrono::steady_clock;

ScriptedServer::ScriptedServer() {
    listenFd_ = ListenOnLoopback(4, port_, true);
    OpenWakePipe(wakePipe_);
}

ScriptedServer::~ScriptedServer() {
    StopServer(wakePipe_, thread_, {listenFd_, clientFd_, wakePipe_[0], wakePipe_[1]});
}

ScriptedServer& ScriptedServer::Send(std::string bytes) {
    steps_.push_back({Step::Kind::Send, std::move(bytes)});
    return *this;
}

ScriptedServer& ScriptedServer::Expect(std::string bytes) {
    steps_.push_back({Step::Kind::Expect, std::move(bytes)});
    return *this;
}

ScriptedServer& ScriptedServer::Close() {
    steps_.push_back({Step::Kind::Close, {}});
    return *this;
}

void ScriptedServer::Start(std::chrono::milliseconds timeout) {
    thread_ = std::thread([this, timeout] { Run(timeout); });
}

bool ScriptedServer::ReadSome(int fd, int timeoutMs, bool* eof) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeoutMs);
    if (ready <= 0) {
        return ready == 0;  // a timeout is no end of stream
    }
    if (fds[1].revents) {
        return false;
    }
    char buffer[65536];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
        if (eof) {
            *eof = true;
        }
        return false;
    }
    std::lock_guard lock(mutex_);
    received_.append(buffer, static_cast<std::size_t>(n));
    changed_.notify_all();
    return true;
}

void ScriptedServer::Run(std::chrono::milliseconds timeout) {
    auto fail = [this](std::string message) {
        std::lock_guard lock(mutex_);
        if (failure_.empty()) {
            failure_ = std::move(message);
        }
        finished_ = true;
        changed_.notify_all();
    };
    const auto deadline = Clock::now() + timeout;
    auto remainingMs = [&] {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        return static_cast<int>(std::max<long long>(0, left.count()));
    };

    pollfd accepting[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    if (::poll(accepting, 2, remainingMs()) <= 0 || accepting[1].revents) {
        fail("no client connected");
        return;
    }
    clientFd_ = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (clientFd_ < 0) {
        fail(std::string("accept: ") + std::strerror(errno));
        return;
    }

    std::size_t searchFrom = 0;
    for (const Step& step : steps_) {
        switch (step.kind) {
            case Step::Kind::Send: {
                if (!SendAll(clientFd_, step.bytes)) {
                    fail("send failed: " + std::string(std::strerror(errno)));
                    return;
                }
                break;
            }
            case Step::Kind::Expect: {
                while (true) {
                    {
                        std::lock_guard lock(mutex_);
                        const std::size_t at = received_.find(step.bytes, searchFrom);
                        if (at != std::string::npos) {
                            searchFrom = at + step.bytes.size();
                            break;
                        }
                    }
                    if (remainingMs() == 0 || !ReadSome(clientFd_, remainingMs())) {
                        fail("expected bytes did not arrive: " + step.bytes);
                        return;
                    }
                }
                break;
            }
            case Step::Kind::Close:
                ::shutdown(clientFd_, SHUT_RDWR);
                ::close(clientFd_);
                clientFd_ = -1;
                {
                    std::lock_guard lock(mutex_);
                    finished_ = true;
                }
                changed_.notify_all();
                return;
        }
    }
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    changed_.notify_all();
    bool eof = false;
    while (remainingMs() > 0 && ReadSome(clientFd_, remainingMs(), &eof)) {
    }
    if (eof) {
        std::lock_guard lock(mutex_);
        clientClosed_ = true;
        changed_.notify_all();
    }
}

bool ScriptedServer::WaitClientClosed(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return clientClosed_; });
}

std::string ScriptedServer::Received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

bool ScriptedServer::WaitReceived(std::string_view needle,
                                  std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout,
                             [&] { return received_.find(needle) != std::string::npos; });
}

bool ScriptedServer::WaitFinished(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return finished_; });
}

std::string ScriptedServer::Failure() const {
    std::lock_guard lock(mutex_);
    return failure_;
}

}  // namespace kestrune::test
