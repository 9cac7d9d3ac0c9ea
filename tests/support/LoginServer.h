#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kestrune::test {

// A MUD's login on 127.0.0.1 and a free port, for one client: a banner, the name prompt, then
// (with the server echoing, so the client hides what is typed, RFC 857) the password prompt;
// it checks both and says "Welcome back, NAME!" or why not, then keeps reading until the client
// closes. Every line the client sent is recorded with its telnet commands taken out, so a test
// sees exactly what was sent, and how often. Waits are bounded; nothing sleeps.
class LoginServer {
public:
    enum class PromptEnd {
        None,      // the line is left open
        GoAhead,   // IAC GA (RFC 854)
        LineFeed,  // CR LF, as some servers ask on a line of its own
    };

    LoginServer(std::string name, std::string password, PromptEnd end = PromptEnd::GoAhead);
    ~LoginServer();
    LoginServer(const LoginServer&) = delete;
    LoginServer& operator=(const LoginServer&) = delete;

    static constexpr const char* kNamePrompt = "By what name do you wish to be known? ";
    static constexpr const char* kPasswordPrompt = "Password: ";

    std::uint16_t port() const { return port_; }
    void Start(std::chrono::milliseconds timeout = std::chrono::seconds(20));

    // "welcome", "unknown name", "wrong password", or what went wrong (no client, a timeout);
    // empty while the login is still going on after the wait.
    std::string WaitOutcome(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // The lines the client sent so far, without their line ends.
    std::vector<std::string> Lines() const;
    // Waits until the client has sent at least `count` lines.
    bool WaitLines(std::size_t count,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    void Run(std::chrono::milliseconds timeout);
    // The next line from the client; false at its close, a timeout or a stop request.
    bool ReadLine(std::string& line, std::chrono::steady_clock::time_point deadline);
    bool SendAll(const std::string& bytes);
    void Finish(std::string outcome);

    std::string name_;
    std::string password_;
    PromptEnd end_;
    int listenFd_ = -1;
    int clientFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    std::thread thread_;
    std::string pending_;  // received, telnet commands taken out, not yet a whole line
    int telnetSkip_ = 0;   // bytes of a telnet command still to drop
    bool inSubnegotiation_ = false;
    bool afterIac_ = false;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> lines_;
    std::string outcome_;
};

}  // namespace kestrune::test
