#include "platform/shell/QtShellServices.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fstream>

#include "core/media/MediaHandler.h"
#include "platform/shell/StderrMessageReporter.h"

namespace kestrune {
namespace {

using platform::QtShellServices;

// Waits for a file a started program writes; false after the guard time.
bool WaitForFile(const QString& path) {
    QDeadlineTimer deadline(10000);
    while (!QFileInfo::exists(path)) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

std::string ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

class ShellTest : public ::testing::Test {
protected:
    // A stand-in for the desktop's opener: records its arguments, one a line, then exits with
    // the given code, or keeps running (as xdg-open does on a bare desktop) when told to.
    QString Opener(int exitCode, bool keepRunning = false) {
        const QString path = dir.filePath(QStringLiteral("opener%1").arg(exitCode));
        std::ofstream(path.toStdString())
            << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << Log().toStdString() << "'\n"
            << (keepRunning ? "exec sleep 30\n" : "") << "exit " << exitCode << "\n";
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QString Log() const { return dir.filePath(QStringLiteral("opened.txt")); }
    std::string Document(const char* name) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        std::ofstream(path.toStdString()) << "text";
        return path.toStdString();
    }

    QTemporaryDir dir;
};

TEST_F(ShellTest, OpenDocumentHandsTheTargetOverAsOneArgument) {
    const std::string document = Document("my notes; $(x).txt");
    QtShellServices shell(Opener(0));
    EXPECT_EQ(shell.OpenDocument(document), kShellOk);
    EXPECT_EQ(ReadAll(Log()), document + "\n");

    EXPECT_EQ(shell.OpenDocument("https://example.org/kestrune/?a=1&b=2"), kShellOk);
    EXPECT_EQ(ReadAll(Log()), "https://example.org/kestrune/?a=1&b=2\n");
}

TEST_F(ShellTest, OpenDocumentKeepsTheReasonItFailed) {
    const std::string document = Document("a.xyz");
    const std::pair<int, std::int32_t> verdicts[] = {{4, kShellNoAssociation},
                                                     {3, kShellNoAssociation},
                                                     {2, kShellFileNotFound},
                                                     {1, kShellFailed}};
    for (const auto& [exitCode, expected] : verdicts)
        EXPECT_EQ(QtShellServices(Opener(exitCode)).OpenDocument(document), expected) << exitCode;

    EXPECT_EQ(QtShellServices(dir.filePath("no-opener")).OpenDocument(document),
              kShellNoAssociation);

    QFile::remove(Log());
    EXPECT_EQ(QtShellServices(Opener(0)).OpenDocument(dir.filePath("gone.txt").toStdString()),
              kShellFileNotFound);
    EXPECT_FALSE(QFileInfo::exists(Log()));  // the opener was not asked
}

TEST_F(ShellTest, AnOpenerThatKeepsRunningCountsAsSuccess) {
    QtShellServices shell(Opener(4, /*keepRunning=*/true), /*verdictMs=*/200);
    EXPECT_EQ(shell.OpenDocument(Document("long.txt")), kShellOk);
}

TEST_F(ShellTest, StartProgramPassesArgumentsWithoutAShell) {
    QtShellServices shell;
    const QString marker = dir.filePath(QStringLiteral("made by touch; $(rm -rf x)"));
    EXPECT_TRUE(shell.StartProgram("touch", {marker.toStdString()}, 1));
    EXPECT_TRUE(WaitForFile(marker));
    EXPECT_FALSE(shell.StartProgram(dir.filePath("missing-program").toStdString(), {}, 3));
    EXPECT_FALSE(shell.StartProgram("", {}, 1));
}

struct RecordingReporter : MessageReporter {
    void ShowMessage(const std::string& message, const std::string& title) override {
        shown.push_back(title + ": " + message);
    }
    std::vector<std::string> shown;
};

struct Silent : SoundOutput, MediaBackendProvider {
    bool HasWaveDevice() const override { return false; }
    void PlayWaveFile(const std::string&) override {}
    void PlayWaveData(std::shared_ptr<const std::string>) override {}
    std::unique_ptr<MediaBackend> CreateMediaBackend(MediaRole) override { return nullptr; }
};

TEST_F(ShellTest, RunShellCommandReportsAMissingProgramOnce) {
    QtShellServices shell;
    RecordingReporter reporter;
    Silent silent;
    MediaHandler media(silent, silent, shell, reporter);

    media.RunShellCommand("kestrune-no-such-program --flag", 3);
    EXPECT_EQ(reporter.shown, std::vector<std::string>{"Kestrune: Could not find program."});

    const QString marker = dir.filePath(QStringLiteral("started"));
    media.RunShellCommand("touch \"" + marker.toStdString() + "\"", 0);
    EXPECT_TRUE(WaitForFile(marker));
    EXPECT_EQ(reporter.shown.size(), 1u);
}

TEST_F(ShellTest, AScriptFileRegisteredToTheOpenerGetsTheOpenersVerdict) {
    EXPECT_TRUE(QtShellServices().IsDocumentOpener("/usr/bin/xdg-open"));
    EXPECT_FALSE(QtShellServices().IsDocumentOpener("gedit"));

    // xdg-open exits 3 when no program takes the file's type; a detached start of it would
    // report success and the caller would never offer to choose an editor.
    const QString opener = Opener(3);
    QtShellServices shell(opener);
    RecordingReporter reporter;
    Silent silent;
    MediaHandler media(silent, silent, shell, reporter);
    media.SetScriptOpenerLookup([&] { return opener.toStdString() + " %1"; });
    const std::string script = Document("module.krs");
    media.ShellOpen(script);
    EXPECT_EQ(media.LastShellError(), kShellNoAssociation);
    EXPECT_EQ(ReadAll(Log()), script + "\n");
}

TEST(StderrMessageReporter, WritesTitleAndMessageOnOneLine) {
    ::testing::internal::CaptureStderr();
    platform::StderrMessageReporter().ShowMessage("Could not find program.", "Kestrune");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Kestrune: Could not find program.\n");
}

}  // namespace
}  // namespace kestrune
