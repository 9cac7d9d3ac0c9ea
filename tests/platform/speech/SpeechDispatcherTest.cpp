#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

#include "platform/speech/QtSpeech.h"

namespace kestrune {
namespace {

// Runs the event loop until done says so; the bound only ends a broken run.
bool SpinUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 20000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

bool WriteFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// speech-dispatcher on a socket, configuration and pid file of the test's own. Its one output
// module (sd_generic) runs a shell line per message that writes the text to `said` and then
// waits on the fifo `gate`, so the test decides when the speech ends. ALSA's default device is
// the null device, since the daemon opens audio for every module even when it plays nothing.
class SpeechDispatcherTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("conf/modules")));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("log")));
        ASSERT_EQ(::mkfifo(QFile::encodeName(path("gate")).constData(), 0600), 0);
        ASSERT_TRUE(WriteFile(path("conf/speechd.conf"),
                              "AddModule \"silent\" \"sd_generic\" "
                              "\"silent.conf\"\n"
                              "DefaultModule silent\n"
                              "AudioOutputMethod \"alsa\"\n"));
        // The module hands the text on in the charset listed for the language it is given, and
        // in ISO 8859-1 for any other: Qt asks for the locale's language (under the C locale "c").
        QByteArray module = "GenericExecuteSynth \"printf %s \\'$DATA\\' > '" +
                            QFile::encodeName(path("said")) + "'; read x < '" +
                            QFile::encodeName(path("gate")) + "'\"\n";
        QStringList languages = QLocale::system().uiLanguages();
        languages << QStringLiteral("c") << QStringLiteral("en");
        for (const QString& language : languages) {
            for (const QString& name : {language, language.toLower()}) {
                module += "GenericLanguage \"" + name.toUtf8() + "\" \"" + name.toUtf8() +
                          "\" \"utf-8\"\n";
            }
        }
        module += "AddVoice \"en\" \"MALE1\" \"silent\"\n";
        ASSERT_TRUE(WriteFile(path("conf/modules/silent.conf"), module));
        ASSERT_TRUE(WriteFile(path("asound.conf"), "pcm.!default { type null }\n"));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ALSA_CONFIG_PATH"), path("asound.conf"));
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path("conf"));
        daemon.setProcessEnvironment(env);
        daemon.setProcessChannelMode(QProcess::MergedChannels);
        daemon.start(QStringLiteral("speech-dispatcher"),
                     {QStringLiteral("--run-single"), QStringLiteral("--communication-method"),
                      QStringLiteral("unix_socket"), QStringLiteral("--socket-path"), path("sock"),
                      QStringLiteral("--config-dir"), path("conf"), QStringLiteral("--pid-file"),
                      path("pid"), QStringLiteral("--log-dir"), path("log"),
                      QStringLiteral("--timeout"), QStringLiteral("0")});
        if (!daemon.waitForStarted(10000)) {
            GTEST_SKIP() << "speech-dispatcher could not start: "
                         << daemon.errorString().toStdString();
        }
        const bool up = SpinUntil(
            [&] { return QFile::exists(path("sock")) || daemon.state() == QProcess::NotRunning; });
        if (!up || daemon.state() == QProcess::NotRunning) {
            GTEST_SKIP() << "speech-dispatcher did not open its socket: "
                         << daemon.readAll().toStdString();
        }
        // libspeechd, under Qt's speech-dispatcher engine, connects where this says.
        qputenv("SPEECHD_ADDRESS", "unix_socket:" + QFile::encodeName(path("sock")));
    }

    void TearDown() override {
        qunsetenv("SPEECHD_ADDRESS");
        // A test that stopped half way would leave the module's shell waiting on the fifo. (Once
        // opened, the gate is not written again: with its reader gone that would raise SIGPIPE.)
        if (gate < 0) {
            openGate();
        }
        if (gate >= 0) {
            ::close(gate);
        }
        if (daemon.state() != QProcess::NotRunning) {
            daemon.terminate();
            if (!daemon.waitForFinished(10000)) {
                daemon.kill();
                daemon.waitForFinished(10000);
            }
        }
    }

    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // What the module was given to say, once it has written it all.
    QString said() const {
        QFile file(path("said"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Lets the module's shell line end; opening fails until the shell has opened its end.
    bool openGate() {
        if (gate < 0) {
            gate = ::open(QFile::encodeName(path("gate")).constData(), O_WRONLY | O_NONBLOCK);
        }
        return gate >= 0 && ::write(gate, "\n", 1) == 1;
    }

    QTemporaryDir dir;
    QProcess daemon;
    int gate = -1;
};

TEST_F(SpeechDispatcherTest, SayReachesTheSynthesizerAndSpeakingFollowsIt) {
    QtSpeech speech;
    EXPECT_FALSE(speech.Speaking());
    speech.Say("The troll swings at you \u2014 and misses.");
    ASSERT_TRUE(SpinUntil([&] { return speech.Speaking(); }))
        << "never speaking; the daemon says: " << daemon.readAll().toStdString();
    ASSERT_TRUE(SpinUntil([&] {
        return said() == QStringLiteral("The troll swings at you \u2014 and misses.");
    })) << "the module was given: "
        << said().toStdString();
    // Still speaking while the module has not finished.
    QCoreApplication::processEvents();
    EXPECT_TRUE(speech.Speaking());
    ASSERT_TRUE(SpinUntil([&] { return openGate(); }));
    EXPECT_TRUE(SpinUntil([&] { return !speech.Speaking(); }));
}

}  // namespace
}  // namespace kestrune
