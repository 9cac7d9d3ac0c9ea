#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>
#include <memory>

#include "core/session/Session.h"
#include "platform/net/QtSocket.h"
#include "support/FakeSecretStore.h"
#include "support/LoginServer.h"
#include "support/RunProcess.h"

namespace kestrune {
namespace {

using test::LoginServer;

bool SpinUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 10000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

class ShownText : public SessionObserver {
public:
    std::string text;
    void TerminalWritten(std::string_view plain) override { text += plain; }
};

// The real session on a real socket logs in to a server that checks the name and the password,
// however the server ends its prompts; the keyring's answer comes from the event loop, after
// the connection opened, as the desktop's does.
TEST(StoredLoginOverLoopback, TheServerLetsTheCharacterIn) {
    for (const auto end : {LoginServer::PromptEnd::None, LoginServer::PromptEnd::GoAhead,
                           LoginServer::PromptEnd::LineFeed}) {
        SCOPED_TRACE(static_cast<int>(end));
        LoginServer server("Bob", "s3cret", end);
        server.Start();
        test::FakeSecretStore store;
        ShownText shown;
        Session session(std::make_unique<QtSocket>());
        session.SetObserver(&shown);
        session.SetSessionName("Castle");
        session.Host = "127.0.0.1";
        session.Port = server.port();
        session.Login().SetName("Bob");
        session.SetSecretStore(&store);
        store.secrets[{session.SecretSession(), "Bob"}] = "s3cret";
        session.Connect();
        ASSERT_TRUE(SpinUntil([&] {
            store.Answer();
            return !server.WaitOutcome(std::chrono::milliseconds(0)).empty();
        })) << shown.text;
        EXPECT_EQ(server.WaitOutcome(), "welcome");
        ASSERT_TRUE(SpinUntil([&] {
            return shown.text.find("Welcome back, Bob!") != std::string::npos;
        })) << shown.text;
        session.Disconnect();
        session.SetObserver(nullptr);
        EXPECT_EQ(server.Lines(), (std::vector<std::string>{"Bob", "s3cret"}));
        // Nothing of the login was echoed: the name shows only in the server's greeting.
        EXPECT_EQ(shown.text.find("s3cret"), std::string::npos);
        EXPECT_EQ(shown.text.find("Bob"), shown.text.find("Welcome back, Bob!") + 14) << shown.text;
    }
}

// kestrune-cli keeps no password: a session file's character name is sent at the name prompt,
// and the password prompt is left to the player.
TEST(StoredLoginOverLoopback, TheCliSendsTheNameFromTheSessionFile) {
    LoginServer server("Bob", "s3cret");
    server.Start();
    const auto run = test::RunProcess(
        std::string(KESTRUNE_BINARY_DIR) + "/bin/kestrune-cli",
        {"connect", "--session", std::string(KESTRUNE_TEST_DATA_DIR) + "/Login.xml", "127.0.0.1",
         std::to_string(server.port())},
        {}, std::chrono::seconds(30), LoginServer::kPasswordPrompt);
    EXPECT_FALSE(run.timedOut) << run.out << run.err;
    ASSERT_TRUE(server.WaitLines(1));
    EXPECT_EQ(server.Lines(), std::vector<std::string>{"Bob"});
    EXPECT_NE(run.out.find(LoginServer::kPasswordPrompt), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Bob"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace kestrune
