#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunProcess.h"

namespace kestrune {
namespace {

using test::RunProcess;

const std::string kCli = std::string(KESTRUNE_BINARY_DIR) + "/bin/kestrune-cli";
const std::string kData = KESTRUNE_TEST_DATA_DIR;

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(CliEval, PrintsWhatTheCommandBoxWouldSend) {
    const auto run = RunProcess(kCli, {"eval", "--session", kData + "/Rules.xml", "k orc", "3n2e",
                                       "look", "#3 kill", "say a\\tb", "caf\xe9", "kill #=2*21"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "kill orc\\r\\n\n"
              "n\\r\\nn\\r\\nn\\r\\ne\\r\\ne\\r\\n\n"
              "look\\r\\n\n"
              "kill\\r\\nkill\\r\\nkill\\r\\n\n"
              "say a\\tb\\r\\n\n"
              "caf\\xe9\\r\\n\n"
              "kill 42\\r\\n\n");
}

TEST(CliEval, UsageAndLoadErrors) {
    EXPECT_EQ(RunProcess(kCli, {"eval"}).exitCode, 2);
    EXPECT_EQ(RunProcess(kCli, {"eval", "--bogus", "x"}).exitCode, 2);
    // After "--" a text that looks like an option is a text.
    const auto dashed = RunProcess(kCli, {"eval", "--", "--bogus", "-"});
    EXPECT_EQ(dashed.exitCode, 0) << dashed.err;
    EXPECT_EQ(dashed.out, "--bogus\\r\\n\n-\\r\\n\n");
    const auto help = RunProcess(kCli, {"eval", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: kestrune-cli eval"), std::string::npos);
    const auto broken = RunProcess(kCli, {"eval", "--session", kData + "/Truncated.xml", "x"});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_NE(broken.err.find("error 80040065: XML Parse error. Line "), std::string::npos)
        << broken.err;
}

// The overview `kestrune-cli --help` prints is the first thing a user reads: each subcommand's
// synopsis there must be the one the subcommand itself prints, options included.
TEST(CliHelp, OverviewSynopsisMatchesEachSubcommand) {
    const auto squeeze = [](const std::string& text) {
        std::istringstream words(text);
        std::string word, out;
        while (words >> word) {
            out += (out.empty() ? "" : " ") + word;
        }
        return out;
    };
    const auto overview = RunProcess(kCli, {"--help"});
    ASSERT_EQ(overview.exitCode, 0) << overview.err;
    for (const std::string sub : {"replay", "connect", "eval", "resave", "script"}) {
        const auto help = RunProcess(kCli, {sub, "--help"});
        ASSERT_EQ(help.exitCode, 0) << sub;
        // The usage: its first line and the indented lines that continue it.
        std::istringstream lines(help.out);
        std::string line, usage;
        std::getline(lines, usage);
        while (std::getline(lines, line) && line.starts_with(" ")) {
            usage += line;
        }
        ASSERT_TRUE(usage.starts_with("usage: ")) << help.out;
        EXPECT_NE(squeeze(overview.out).find(squeeze(usage.substr(7))), std::string::npos)
            << sub << ": " << usage << "\n"
            << overview.out;
    }
}

TEST(CliResave, RewritesASessionFileByteForByte) {
    const std::string out = "/tmp/kestrune-resave-" + std::to_string(::getpid()) + ".xml";
    const auto run = RunProcess(kCli, {"resave", kData + "/Rules.xml", out});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Bytes(out), Bytes(kData + "/Rules.xml"));

    // Modules load as the file is read: one whose file is missing is switched off, and the
    // file written says so; a Windows separator in a stored name still finds its file.
    const auto modules = RunProcess(kCli, {"resave", kData + "/Modules.xml", out});
    EXPECT_EQ(modules.exitCode, 0) << modules.err;
    const std::string written = Bytes(out);
    EXPECT_NE(written.find("<file name=\"here\" location=\"%SessionPath%/here.krs\" "
                           "enabled=\"yes\"/>"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("<file name=\"gone\" location=\"%SessionPath%\\gone.krs\" "
                           "enabled=\"no\"/>"),
              std::string::npos)
        << written;

    // A failed load writes nothing.
    std::remove(out.c_str());
    const auto broken = RunProcess(kCli, {"resave", kData + "/Truncated.xml", out});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_NE(broken.err.find("error 80040065"), std::string::npos) << broken.err;
    EXPECT_FALSE(std::ifstream(out).good());

    const auto unwritable =
        RunProcess(kCli, {"resave", kData + "/Rules.xml", "/nonexistent/x.xml"});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_NE(unwritable.err.find("error 80040066"), std::string::npos) << unwritable.err;
    EXPECT_EQ(RunProcess(kCli, {"resave", "only-one.xml"}).exitCode, 2);
}

// With a session file the replay runs the whole incoming pipeline: the action fires and what it
// sends is recorded with the telnet replies, in order.
TEST(CliReplay, SessionFileRulesRunOnReplayedChunks) {
    const std::string chunk = "/tmp/kestrune-replay-" + std::to_string(::getpid()) + ".bin";
    std::ofstream(chunk, std::ios::binary) << "\xff\xfb\x01You are \x1b[1mhungry\x1b[0m.\r\n";
    const auto run = RunProcess(
        kCli, {"replay", "--session", kData + "/Rules.xml", "--dump", "text,sent,echo", chunk});
    std::remove(chunk.c_str());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "== text\nYou are hungry.\\n\n== sent\n\\xff\\xfd\\x01\neat bread\\r\\n\n"
              "== echo\nfalse\n");
    const auto broken = RunProcess(kCli, {"replay", "--session", kData + "/Truncated.xml", "-"});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_NE(broken.err.find("error 80040065"), std::string::npos) << broken.err;
}

TEST(CliErrors, EachSubcommandNamesItselfInItsOneLineOfError) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    };
    const Case cases[] = {
        {{"replay", "--size", "9x9", "-"},
         2,
         "kestrune-cli: replay: --size takes COLSxROWS from 31x2 to 512x8192, not '9x9'\n"},
        {{"connect", "--encoding"}, 2, "kestrune-cli: connect: --encoding needs a value\n"},
        {{"connect", "--encoding", "ebcdic", "h", "23"},
         2,
         "kestrune-cli: connect: --encoding takes auto, utf-8, windows-1252, iso-8859-1 or cp437, "
         "not 'ebcdic'\n"},
        {{"connect", "host"},
         2,
         "kestrune-cli: connect: HOST and PORT go together: give both or neither\n"},
        {{"connect", "h", "0"},
         2,
         "kestrune-cli: connect: PORT must be a number from 1 to 65535, not '0'\n"},
        {{"eval"}, 2, "kestrune-cli: eval: no TEXT given\n"},
        {{"eval", "--frobnicate", "x"}, 2, "kestrune-cli: eval: unknown option '--frobnicate'\n"},
        {{"resave", "in.xml"}, 2, "kestrune-cli: resave: give IN.xml and OUT.xml\n"},
        {{"script"}, 2, "kestrune-cli: script: no FILE.vbs given\n"},
        {{"script", kData + "/no-such.vbs"},
         1,
         "kestrune-cli: script: cannot read '" + kData + "/no-such.vbs'\n"},
        // Before any subcommand runs there is none to name.
        {{"frobnicate"}, 2, "kestrune-cli: unknown subcommand 'frobnicate'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : std::string()));
        const auto run = RunProcess(kCli, c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // The unknown subcommand's line is followed by the usage.
        EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
        if (c.args[0] != "frobnicate") {
            EXPECT_EQ(run.err, c.err);
        }
    }
}

}  // namespace
}  // namespace kestrune
