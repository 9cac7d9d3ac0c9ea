#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/session/Session.h"
#include "core/session/SessionFileBinding.h"
#include "core/session/SessionLog.h"
#include "core/terminal/Terminal.h"

namespace kestrune {
namespace {

namespace fs = std::filesystem;

const std::string kData = KESTRUNE_TEST_DATA_DIR;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ShownText : public SessionObserver {
public:
    std::string text;
    void TerminalWritten(std::string_view plainText) override { text += plainText; }
};

// A folder of its own under the system's temporary folder, removed at the end.
struct TempFolder {
    fs::path path;
    TempFolder() {
        std::string name = (fs::temp_directory_path() / "kestrune-log-XXXXXX").string();
        path = ::mkdtemp(name.data());
    }
    ~TempFolder() {
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(path);
    }
};

// A session with no socket that counts as connected, 40 columns wide (so long lines wrap), with
// a fixed clock for timestamps.
struct LoggedSession {
    Session session;
    ShownText shown;
    std::vector<std::string> sent;

    LoggedSession() {
        session.RecreateTerminal(40, 10);
        session.SetObserver(&shown);
        session.SetConnectedWithoutSocket(
            [this](std::string_view bytes) { sent.emplace_back(bytes); });
        session.SetLogClock([] {
            std::tm t{};
            t.tm_year = 126;
            t.tm_mon = 11;
            t.tm_mday = 21;
            t.tm_hour = 4;
            t.tm_min = 5;
            t.tm_sec = 9;
            return t;
        });
    }
};

// What a short visit to a game shows: colours of all three kinds, styles, text that needs
// escaping in HTML, a backspace, a line longer than the screen, a sequence split between two
// reads, a prompt with the echo of a command after it, a password asked with the echo off, and
// the status lines of the log itself.
void PlayTranscript(LoggedSession& s) {
    Session& session = s.session;
    session.ReceiveData("Welcome to \x1b[1;33mTest MUD\x1b[0m!\r\n");
    session.ReceiveData("\x1b[31mred\x1b[0m \x1b[38;5;208morange\x1b[0m \x1b[38;2;1;2;3mtrue");
    session.ReceiveData("\x1b[0m \x1b[7mreverse\x1b[0m \x1b[4;3munder\x1b[");
    session.ReceiveData("0m \x1b[9mstrike\x1b[0m \x1b[2mfaint\x1b[0m\r\n");
    session.ReceiveData("Tags: <b> & \"quotes\" typoo\x08\x08o.\r\n");
    session.ReceiveData(
        "A long line that goes on past the forty columns of this screen and wraps.\r\n");
    session.ReceiveData("\r\nhp 10> ");
    session.EvaluateCommand("look\r\n");
    session.ReceiveData("You see a door.\r\n");
    session.ReceiveData("Password: \xff\xfb\x01");  // IAC WILL ECHO: the server stops echoing
    session.EvaluateCommand("sesame\r\n");
    session.ReceiveData("\xff\xfc\x01\r\nWelcome \x1b[5mback\x1b[0m.\r\nhp 10> ");
}

TEST(SessionLog, MatchesTheGoldenFiles) {
    struct Case {
        const char* name;
        bool timestamps;
    };
    for (const Case& c : {Case{"Transcript.log", false}, Case{"Transcript.html", true}}) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string file = (folder.path / c.name).string();
        {
            LoggedSession s;
            ASSERT_TRUE(s.session.StartLog(file, c.timestamps));
            PlayTranscript(s);
            s.session.StopLog();
            EXPECT_FALSE(s.session.IsLogging());
            EXPECT_NE(s.shown.text.find("#Logging to " + file + " stopped."), std::string::npos);
        }
        // The folder's name varies; the golden file has it as FOLDER.
        std::string text = ReadFile(file);
        for (std::size_t at; (at = text.find(folder.path.string())) != std::string::npos;) {
            text.replace(at, folder.path.string().size(), "FOLDER");
        }
        EXPECT_EQ(text, ReadFile(kData + "/" + c.name));
    }
}

// The server took over the echo: the password was sent but never shown, so no log has it,
// whatever its kind.
TEST(SessionLog, PasswordTypedWithEchoOffNeverReachesTheLog) {
    for (const char* name : {"p.log", "p.html"}) {
        TempFolder folder;
        const std::string file = (folder.path / name).string();
        LoggedSession s;
        ASSERT_TRUE(s.session.StartLog(file, false));
        PlayTranscript(s);
        EXPECT_NE(std::find(s.sent.begin(), s.sent.end(), "sesame\r\n"), s.sent.end());
        s.session.StopLog();
        const std::string text = ReadFile(file);
        EXPECT_NE(text.find("Password: "), std::string::npos) << name;
        EXPECT_EQ(text.find("sesame"), std::string::npos) << name;
    }
}

// An HTML log is a whole document once stopped; started again, it goes on inside the same
// document rather than after its end, and while it runs every line is a closed element.
TEST(SessionLog, HtmlStaysOneDocumentAcrossStops) {
    TempFolder folder;
    const std::string file = (folder.path / "again.HTML").string();
    LoggedSession s;
    ASSERT_TRUE(s.session.StartLog(file, false));
    s.session.ReceiveData("first\r\n");
    EXPECT_TRUE(ReadFile(file).ends_with("first</span></div>\n"));
    s.session.StopLog();
    ASSERT_TRUE(s.session.StartLog(file, false));
    s.session.ReceiveData("second\r\n");
    s.session.StopLog();
    const std::string text = ReadFile(file);
    EXPECT_EQ(text.find("<!DOCTYPE html>"), 0u);
    EXPECT_EQ(text.find("<!DOCTYPE", 1), std::string::npos);
    EXPECT_LT(text.find(">first<"), text.find(">second<"));
    EXPECT_TRUE(text.ends_with("second</span></div>\n</body></html>\n")) << text;
    EXPECT_EQ(text.find("</html>"), text.size() - 8);
}

// Lines written to the terminal past the session (a script's Session.Terminal) wait for the
// session's next write, but never more than SessionLog::kMaxPending bytes of them.
TEST(SessionLog, LinesWaitingForTheFileAreBounded) {
    TempFolder folder;
    const std::string file = (folder.path / "direct.log").string();
    LoggedSession s;
    ASSERT_TRUE(s.session.StartLog(file, false));
    const std::string line(99, 'x');
    std::size_t written = 0;
    while (written <= SessionLog::kMaxPending) {
        s.session.Terminal().AddToAnsiBuffer(line + "\r\n");
        written += line.size() + 1;
        EXPECT_LE(written - ReadFile(file).size(), SessionLog::kMaxPending);
    }
    EXPECT_GT(ReadFile(file).size(), 0u);
    s.session.ReceiveData("last\r\n");
    EXPECT_EQ(ReadFile(file).size(), written + 5);
}

// A full disk stops the log with a status line at the line that did not fit; the session goes
// on showing and sending.
TEST(SessionLog, FullDiskStopsTheLogNotTheSession) {
    LoggedSession s;
    ASSERT_TRUE(s.session.StartLog("/dev/full", true));  // opening a text log writes nothing yet
    s.session.ReceiveData("one\r\ntwo\r\n");
    EXPECT_FALSE(s.session.IsLogging());
    EXPECT_NE(s.shown.text.find("one\ntwo\n\n#The log /dev/full could not be written (No space "
                                "left on device); logging stopped.\n"),
              std::string::npos)
        << s.shown.text;
    s.session.ReceiveData("three\r\n");
    s.session.EvaluateCommand("north\r\n");
    EXPECT_EQ(s.sent, std::vector<std::string>{"north\r\n"});
    EXPECT_TRUE(s.shown.text.ends_with("three\nnorth\n")) << s.shown.text;
}

// Root passes every permission check: a read-only folder is read-only to it only without
// CAP_DAC_OVERRIDE, which is left out of this thread's effective set while the guard lives.
class WithoutDacOverride {
public:
    WithoutDacOverride() {
        if (::geteuid() != 0 || ::syscall(SYS_capget, &header_, saved_) != 0) {
            return;
        }
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        active_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~WithoutDacOverride() {
        if (active_) {
            ::syscall(SYS_capset, &header_, saved_);
        }
    }
    WithoutDacOverride(const WithoutDacOverride&) = delete;
    WithoutDacOverride& operator=(const WithoutDacOverride&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

TEST(SessionLog, UnwritableFileIsReportedAndTheSessionGoesOn) {
    TempFolder folder;
    const fs::path readOnly = folder.path / "read-only";
    fs::create_directory(readOnly);
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    const fs::path readOnlyFile = folder.path / "kept.log";
    std::ofstream(readOnlyFile) << "kept\n";
    fs::permissions(readOnlyFile, fs::perms::owner_read);
    struct Case {
        std::string file;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {(readOnly / "new.log").string(), "Permission denied"},
        {(readOnly / "new.html").string(), "Permission denied"},
        {readOnlyFile.string(), "Permission denied"},
        {folder.path.string(), "Is a directory"},
        {(readOnlyFile / "below.log").string(), "Not a directory"},
    };
    WithoutDacOverride guard;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        LoggedSession s;
        EXPECT_FALSE(s.session.StartLog(c.file, false));
        EXPECT_FALSE(s.session.IsLogging());
        EXPECT_NE(s.shown.text.find("#The log " + c.file + " could not be opened (" + c.reason +
                                    "); nothing is logged.\n"),
                  std::string::npos)
            << s.shown.text;
        s.session.ReceiveData("still here\r\n");
        s.session.EvaluateCommand("north\r\n");
        EXPECT_EQ(s.sent, std::vector<std::string>{"north\r\n"});
        EXPECT_TRUE(s.shown.text.ends_with("still here\nnorth\n"));
    }
    EXPECT_EQ(ReadFile(readOnlyFile), "kept\n");
    EXPECT_FALSE(fs::exists(readOnly / "new.log"));
}

TEST(SessionLog, PatternNamesTheFileOnConnect) {
    std::tm now{};
    now.tm_year = 126;
    now.tm_mon = 0;
    now.tm_mday = 2;
    now.tm_hour = 3;
    now.tm_min = 4;
    now.tm_sec = 5;
    struct Case {
        const char* pattern;
        const char* session;
        const char* expected;
    };
    for (const Case& c : {
             Case{"%SessionName%-%Date%.log", "Test MUD", "Test MUD-2026-01-02.log"},
             Case{"%SessionName%/%Time%.html", "a/b", "a_b/03-04-05.html"},
             Case{"%SessionName%%Date", "", "session%Date"},
         }) {
        EXPECT_EQ(SessionLog::ExpandPattern(c.pattern, c.session, now), c.expected) << c.pattern;
    }

    // A name without a folder goes beside the session file.
    TempFolder folder;
    LoggedSession s;
    s.session.SetSessionName("Test MUD");
    s.session.FileName = (folder.path / "test.xml").string();
    EXPECT_EQ(s.session.LogFileFromPattern("%SessionName%-%Date%.log"),
              (folder.path / "Test MUD-2026-12-21.log").string());
}

// reconnect="yes" and the log choices survive a save and a load, escaped; a session without
// them writes neither, so files saved before are written byte for byte as they were.
TEST(SessionFile, ReconnectAndLogChoicesRoundTrip) {
    TempFolder folder;
    const std::string file = (folder.path / "s.xml").string();
    const LogSettings choices{"%SessionPath%/a&b.html", true, true, "%SessionName%-%Date%.log"};
    for (const bool set : {true, false}) {
        Session saved;
        saved.SetSessionName("game");
        saved.Host = "mud.example.org";
        saved.AutoReconnect = set;
        saved.LogChoices = set ? choices : LogSettings{};
        ASSERT_TRUE(SaveSessionFile(file, saved));
        const std::string text = ReadFile(file);
        EXPECT_EQ(text.find("port=\"23\" reconnect=\"yes\"/>") != std::string::npos, set);
        EXPECT_EQ(text.find("<log file=\"%SessionPath%/a&amp;b.html\" timestamps=\"yes\" "
                            "onconnect=\"yes\" pattern=\"%SessionName%-%Date%.log\"/>") !=
                      std::string::npos,
                  set)
            << text;
        EXPECT_EQ(text.find("<log") != std::string::npos, set);
        Session loaded;
        ASSERT_TRUE(LoadSessionFile(file, loaded));
        EXPECT_EQ(loaded.AutoReconnect, set);
        EXPECT_EQ(loaded.LogChoices, saved.LogChoices);
    }
}

}  // namespace
}  // namespace kestrune
