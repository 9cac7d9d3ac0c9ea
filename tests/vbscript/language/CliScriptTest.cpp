// kestrune-cli script: WScript.Echo, WScript.Arguments, WScript.Quit, and the error report on
// standard error with its last line "error N".

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

CliRun runCli(const std::string& script, const std::string& args) {
    const fs::path cli = fs::path(KESTRUNE_BINARY_DIR) / "bin" / "kestrune-cli";
    if (!fs::exists(cli))
        return {-1, {}, {}};
    const fs::path dir =
        fs::temp_directory_path() / ("kestrune-cli-script-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "s.vbs", std::ios::binary) << script;
    const std::string cmd = cli.string() + " script " + (dir / "s.vbs").string() + " " + args +
                            " >" + (dir / "out").string() + " 2>" + (dir / "err").string();
    const int raw = std::system(cmd.c_str());
    CliRun r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir / "out"), slurp(dir / "err")};
    fs::remove_all(dir);
    return r;
}

TEST(CliScript, EchoArgumentsAndQuit) {
    const CliRun r = runCli(
        "WScript.Echo WScript.Arguments.Count, WScript.Arguments(1), 1.5, True, Null\n"
        "For Each a In WScript.Arguments : WScript.Echo \"[\" & a & \"]\" : Next\n"
        "WScript.Echo TypeName(WScript), TypeName(WScript.Arguments)\n"
        "WScript.Quit 3\nWScript.Echo \"never\"\n",
        "first 'two words'");
    if (r.status == -1)
        GTEST_SKIP() << "kestrune-cli is not built";
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "2 two words 1.5 True Null\n[first]\n[two words]\nObject IArguments2\n");
    EXPECT_EQ(r.err, "");
}

TEST(CliScript, ErrorsGoToStandardErrorWithTheirNumber) {
    struct Case {
        const char* script;
        const char* err;
    } cases[] = {
        {"WScript.Echo 1\nx = \"a\" * 2\n",
         "Microsoft VBScript runtime error at line: 2 column: 1\nType mismatch\nerror 13\n"},
        {"WScript.Echo 1\nIf x Then y = 1 2\n",
         "Microsoft VBScript compilation error at line: 2 column: 17\nIf x Then y = 1 2\n"
         "Expected end of statement\nerror 1025\n"},
        {"Err.Raise 1234, \"Module\", \"Own text\"\n",
         "Module at line: 1 column: 1\nOwn text\nerror 1234\n"},
    };
    for (const Case& c : cases) {
        const CliRun r = runCli(c.script, "");
        if (r.status == -1)
            GTEST_SKIP() << "kestrune-cli is not built";
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
    }
}

}  // namespace
