#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>
#include <functional>
#include <optional>

#include "platform/secrets/QtKeychainSecretStore.h"

namespace kestrune {
namespace {

const QString kSecretService = QStringLiteral("org.freedesktop.secrets");

bool SpinUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 20000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    return true;
}

// gnome-keyring-daemon with only its Secret Service, its keyring in a folder of the test's own,
// unlocked (and created) with a password given on its standard input.
class KeyringTest : public testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariable("KESTRUNE_KEYRING_TEST_BUS") != QStringLiteral("1")) {
            GTEST_SKIP() << "dbus-run-session could not start a D-Bus session bus for the test";
        }
        ASSERT_TRUE(home.isValid());
        for (const char* dir : {"home", "data", "run"}) {
            ASSERT_TRUE(QDir(home.path()).mkpath(QString::fromLatin1(dir)));
        }
        QFile::setPermissions(home.filePath(QStringLiteral("run")), QFileDevice::ReadOwner |
                                                                        QFileDevice::WriteOwner |
                                                                        QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
        daemon.setProcessEnvironment(env);
        daemon.setProcessChannelMode(QProcess::MergedChannels);

        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            GTEST_SKIP() << "no D-Bus session bus: " << bus.lastError().message().toStdString();
        }
        QDBusServiceWatcher watcher(kSecretService, bus, QDBusServiceWatcher::WatchForRegistration);
        bool registered = false;
        QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered,
                         [&registered] { registered = true; });
        daemon.start(QStringLiteral("gnome-keyring-daemon"),
                     {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                      QStringLiteral("--components=secrets")});
        if (!daemon.waitForStarted(10000)) {
            GTEST_SKIP() << "gnome-keyring-daemon could not start: "
                         << daemon.errorString().toStdString();
        }
        daemon.write("keyring test password");
        daemon.closeWriteChannel();
        const bool up = SpinUntil([&] {
            return registered || daemon.state() == QProcess::NotRunning ||
                   bus.interface()->isServiceRegistered(kSecretService).value();
        });
        if (!up || daemon.state() == QProcess::NotRunning) {
            GTEST_SKIP() << "gnome-keyring-daemon did not offer the Secret Service: "
                         << daemon.readAll().toStdString();
        }
    }
    void TearDown() override {
        if (daemon.state() != QProcess::NotRunning) {
            daemon.terminate();
            daemon.waitForFinished(10000);
        }
    }

    // One request of the adapter, carried out by the event loop.
    template <class Request>
    SecretResult Ask(Request request) {
        std::optional<SecretResult> answer;
        request([&answer](const SecretResult& r) { answer = r; });
        EXPECT_FALSE(answer) << "answered from inside the call";
        EXPECT_TRUE(SpinUntil([&] { return answer.has_value(); })) << "no answer";
        return answer.value_or(SecretResult{});
    }

    QTemporaryDir home;
    QProcess daemon;
    QtKeychainSecretStore store;
};

TEST_F(KeyringTest, APasswordIsStoredReadAndDeletedInTheKeyring) {
    // Bytes beyond ASCII and a blank come back exactly as given.
    const std::string password = "p\xe4ss w\xf6rd!";
    const std::string castle = "Castle (127.0.0.1 port 4000)";
    SecretResult r = Ask([&](auto done) { store.Write(castle, "Bob", password, done); });
    ASSERT_EQ(r.status, SecretStatus::Ok) << r.message;

    r = Ask([&](auto done) { store.Read(castle, "Bob", done); });
    EXPECT_EQ(r.status, SecretStatus::Ok) << r.message;
    EXPECT_EQ(r.secret, password);
    // Another session, or another character of the same one, has none.
    r = Ask([&](auto done) { store.Read("Keep (127.0.0.1 port 4000)", "Bob", done); });
    EXPECT_EQ(r.status, SecretStatus::NotFound) << r.message;
    r = Ask([&](auto done) { store.Read(castle, "Ann", done); });
    EXPECT_EQ(r.status, SecretStatus::NotFound) << r.message;

    // The daemon holds it: the Secret Service's own client finds it under Kestrune's service.
    QProcess lookup;
    lookup.start(QStringLiteral("secret-tool"),
                 {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("server"),
                  QString::fromLatin1(QtKeychainSecretStore::kService)});
    if (lookup.waitForStarted(10000)) {
        lookup.closeWriteChannel();
        ASSERT_TRUE(SpinUntil([&] { return lookup.state() == QProcess::NotRunning; }));
        const std::string found = lookup.readAllStandardOutput().toStdString() +
                                  lookup.readAllStandardError().toStdString();
        EXPECT_NE(found.find("Castle (127.0.0.1 port 4000): Bob"), std::string::npos) << found;
    }

    r = Ask([&](auto done) { store.Delete(castle, "Bob", done); });
    EXPECT_EQ(r.status, SecretStatus::Ok) << r.message;
    r = Ask([&](auto done) { store.Read(castle, "Bob", done); });
    EXPECT_EQ(r.status, SecretStatus::NotFound) << r.message;
}

}  // namespace
}  // namespace kestrune
