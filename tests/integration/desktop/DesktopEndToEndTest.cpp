// Starts the real program on an X server (the test runs under xvfb-run) with a session file,
// drives it with xdotool as a user would, and checks both ends: what the scripted server received
// and what the terminal shows (the program writes its screen to KESTRUNE_SCREEN_DUMP when that
// test-only variable is set).
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

#include "support/LoginServer.h"
#include "support/RunProcess.h"
#include "support/ScriptedServer.h"

extern char** environ;

namespace kestrune {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class Program {
public:
    Program(const std::string& exe, const std::vector<std::string>& args,
            const std::vector<std::string>& env) {
        std::vector<std::string> all = {exe};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        // The program must open its windows on the X server xdotool drives: a platform plugin
        // chosen for the test run (QT_QPA_PLATFORM=offscreen for the widget tests) stays behind.
        std::vector<std::string> envs;
        for (char** e = environ; *e != nullptr; ++e) {
            if (std::string_view(*e).starts_with("QT_QPA_PLATFORM=")) {
                continue;
            }
            envs.emplace_back(*e);
        }
        envs.insert(envs.end(), env.begin(), env.end());
        std::vector<char*> envp;
        for (auto& e : envs) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        if (posix_spawn(&pid_, exe.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) {
            pid_ = -1;
        }
    }
    ~Program() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
    pid_t pid_ = -1;
};

std::string xdotool(const std::vector<std::string>& args) {
    const auto r = test::RunProcess("/usr/bin/xdotool", args, {}, 15s);
    std::string out = r.out;
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) {
        out.pop_back();
    }
    return out.substr(0, out.find('\n'));  // the first window when several match
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

bool waitForText(const fs::path& file, const std::string& needle) {
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (readFile(file).find(needle) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(50ms);  // polling a file another process writes
    }
    return false;
}

// A session file in the program's own format: the shipped defaults pointed at the server.
std::string sessionFile(const fs::path& dir, std::uint16_t port) {
    std::string text = readFile(fs::path(KESTRUNE_SOURCE_DIR) / "resources" / "default.xml");
    const std::string from = "<Connection name=\"\" host=\"\" port=\"23\"/>";
    text.replace(
        text.find(from), from.size(),
        "<Connection name=\"Loopback\" host=\"127.0.0.1\" port=\"" + std::to_string(port) + "\"/>");
    const fs::path file = dir / "loopback.xml";
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
}

TEST(DesktopEndToEnd, ConnectTypeAndSeeTheReply) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    const fs::path dir = fs::temp_directory_path() / ("kestrune-e2e-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "config");

    test::ScriptedServer server;
    server.Send("\x1b[1;32mWelcome, traveller.\x1b[0m\r\n")
        .Expect("look\r\n")
        .Send("You see a \x1b[31mred\x1b[0m door.\r\n");
    server.Start(60s);

    const fs::path dump = dir / "screen.txt";
    Program program(KESTRUNE_BINARY_DIR "/bin/kestrune", {sessionFile(dir, server.port())},
                    {"KESTRUNE_CONFIG_DIR=" + (dir / "config").string(),
                     "KESTRUNE_SCREEN_DUMP=" + dump.string(), "SDL_AUDIODRIVER=dummy"});
    ASSERT_TRUE(program.running());

    // The connection dialog opens at once over the new session window; Enter presses Connect.
    const std::string dialog =
        xdotool({"search", "--sync", "--onlyvisible", "--name", "^Connection$"});
    ASSERT_FALSE(dialog.empty());
    xdotool({"windowfocus", "--sync", dialog});
    xdotool({"key", "--clearmodifiers", "Return"});
    ASSERT_TRUE(waitForText(dump, "Welcome, traveller.")) << readFile(dump);

    // The command box has the focus once the dialog is gone.
    const std::string main = xdotool({"search", "--sync", "--onlyvisible", "--name", "^Kestrune"});
    ASSERT_FALSE(main.empty());
    xdotool({"windowfocus", "--sync", main});
    xdotool({"type", "--delay", "20", "look"});
    xdotool({"key", "Return"});

    EXPECT_TRUE(server.WaitReceived("look\r\n", 15s)) << server.Received();
    EXPECT_TRUE(waitForText(dump, "You see a red door.")) << readFile(dump);
    EXPECT_TRUE(program.running());
    EXPECT_EQ(server.Failure(), "");
    fs::remove_all(dir);
}

// A session file's character name and the password typed into the connection dialog log in to
// a server that checks both. The program gets a session bus address that leads nowhere, so no
// keyring is reached (nor started) and the typed password is used from memory.
TEST(DesktopEndToEnd, StoredLoginLogsIn) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    const fs::path dir =
        fs::temp_directory_path() / ("kestrune-e2e-login-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "config");

    test::LoginServer server("Bob", "s3cret");
    server.Start(60s);
    std::string text = readFile(sessionFile(dir, server.port()));
    const std::string end = "port=\"" + std::to_string(server.port()) + "\"";
    text.insert(text.find(end) + end.size(), " login=\"Bob\"");
    const fs::path file = dir / "login.xml";
    std::ofstream(file, std::ios::binary) << text;

    const fs::path dump = dir / "screen.txt";
    Program program(KESTRUNE_BINARY_DIR "/bin/kestrune", {file.string()},
                    {"KESTRUNE_CONFIG_DIR=" + (dir / "config").string(),
                     "KESTRUNE_SCREEN_DUMP=" + dump.string(), "SDL_AUDIODRIVER=dummy",
                     "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (dir / "no-bus").string()});
    ASSERT_TRUE(program.running());

    const std::string dialog =
        xdotool({"search", "--sync", "--onlyvisible", "--name", "^Connection$"});
    ASSERT_FALSE(dialog.empty());
    xdotool({"windowfocus", "--sync", dialog});
    xdotool({"key", "--clearmodifiers", "alt+w"});  // the password field
    xdotool({"type", "--delay", "20", "s3cret"});
    xdotool({"key", "--clearmodifiers", "Return"});

    EXPECT_EQ(server.WaitOutcome(30s), "welcome");
    ASSERT_TRUE(waitForText(dump, "Welcome back, Bob!")) << readFile(dump);
    EXPECT_EQ(server.Lines(), (std::vector<std::string>{"Bob", "s3cret"}));
    EXPECT_EQ(readFile(dump).find("s3cret"), std::string::npos) << readFile(dump);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace kestrune
