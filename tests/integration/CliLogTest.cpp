/*
 * Runs the real kestrune-cli against a scripted local server and checks what connect --log leaves
 * on disk and on the console. A test scripts the server, starts it, runs the client to its end
 * with typed input, and only then reads the log, when nothing is still being written. The last
 * test needs no server, since the command line itself is refused.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/RunProcess.h"
#include "support/ScriptedServer.h"

namespace kestrune {
namespace {

using test::RunProcess;
using test::ScriptedServer;

const std::string kCli = std::string(KESTRUNE_BINARY_DIR) + "/bin/kestrune-cli";

std::string ReadFile(const std::string& path) {
    // Binary mode keeps line ends and UTF-8 bytes exact for the comparison. A file that can't be
    // opened reads as an empty string, so a missing log fails the expectations.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct TempFolder {
    // mkdtemp replaces the six X's in place, so the template has to be in a writable string before
    // the constructor body runs. The destructor then removes the folder with any log in it.
    std::string path =
        (std::filesystem::temp_directory_path() / "kestrune-cli-log-XXXXXX").string();
    TempFolder() { ::mkdtemp(path.data()); }
    ~TempFolder() { std::filesystem::remove_all(path); }
};

// connect --log: the log has what the session showed, typed commands and status lines included,
// up to the server's close; .html gives the colours.
TEST(CliConnectLog, WritesTextOrHtmlUntilTheServerCloses) {
    struct Case {
        const char* name;
        std::string expected;  // {PORT} stands for the server's port
    };
    // The text entry is the whole log, the HTML entry only the coloured line. There ESC[1;31m
    // gives #ff0000 for "red", and ESC[0m returns to #c0c0c0.
    const Case cases[] = {
        {"game.log",
         "#Connecting to 127.0.0.1 port {PORT}.\n#Connected to 127.0.0.1 port {PORT}.\nlook\nA "
         "\xe2\x80\x9c"
         "red\xe2\x80\x9d room\n"
         "\n#Connection closed.\n"},
        {"game.html",
         "<div><span style=\"color:#c0c0c0\">A \xe2\x80\x9c</span><span style=\"color:#ff0000\">"
         "red</span><span style=\"color:#c0c0c0\">\xe2\x80\x9d room</span></div>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, deleted at the end of the pass, so the log has to be read
        // before then.
        TempFolder folder;
        const std::string file = folder.path + "/" + c.name;
        ScriptedServer server;
        // Windows-1252 quotes, the session's default code page, are UTF-8 in the log.
        server.Expect("look\r\n").Send("A \x93\x1b[1;31mred\x1b[0m\x94 room\r\n").Close();
        server.Start();
        const std::string port = std::to_string(server.port());
        const auto run = RunProcess(kCli, {"connect", "--log", file, "127.0.0.1", port}, "look\n");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(server.Failure(), "");
        EXPECT_NE(run.out.find("#Logging to " + file + ".\n"), std::string::npos) << run.out;
        std::string expected = c.expected;
        // Replaces until none is left: twice for the text case, not at all for the HTML one. It
        // ends because a port number never contains the placeholder.
        for (std::size_t at; (at = expected.find("{PORT}")) != std::string::npos;) {
            expected.replace(at, 6, port);
        }
        const std::string log = ReadFile(file);
        EXPECT_NE(log.find(expected), std::string::npos) << log;
        // The HTML page is pinned only by its line and its ending, so its head may change freely;
        // the text log must match byte for byte.
        if (std::string_view(c.name).ends_with(".html")) {
            EXPECT_TRUE(log.ends_with("#Connection closed.</span></div>\n</body></html>\n")) << log;
        } else {
            EXPECT_EQ(log, expected);
        }
    }
}

TEST(CliConnectLog, AFileThatCannotBeWrittenLeavesTheSessionRunning) {
    TempFolder folder;
    ScriptedServer server;
    server.Expect("look\r\n").Send("A room.\r\n").Close();
    server.Start();
    // The log name is the folder itself, so opening it for writing fails with "Is a directory".
    const auto run = RunProcess(
        kCli, {"connect", "--log", folder.path, "127.0.0.1", std::to_string(server.port())},
        "look\n");
    // The failed log is reported in the normal output and doesn't change the exit code.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(server.Failure(), "");
    EXPECT_NE(run.out.find("#The log " + folder.path +
                           " could not be opened (Is a directory); nothing is logged.\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("A room.\n\n#Connection closed.\n"), std::string::npos) << run.out;
}

TEST(CliConnectLog, LogNeedsAFileName) {
    const auto run = RunProcess(kCli, {"connect", "--log"}, "");
    // A usage error gives 2 and goes to the error output.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("--log needs a file name"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace kestrune
