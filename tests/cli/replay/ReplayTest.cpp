#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One folder of data/: "args" (one line, chunk names relative to the folder), optional "stdin",
// "expected" (standard output) and optional "status" (exit status, 0 when absent).
std::vector<std::string> CaseNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(KESTRUNE_TEST_DATA_DIR)) {
        if (entry.is_directory()) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) {
        s.pop_back();
    }
    return s;
}

class Replay : public testing::TestWithParam<std::string> {};

TEST_P(Replay, Transcript) {
    const fs::path dir = fs::path(KESTRUNE_TEST_DATA_DIR) / GetParam();
    const std::string cli = std::string(KESTRUNE_BINARY_DIR) + "/bin/kestrune-cli";
    std::string command =
        "cd '" + dir.string() + "' && '" + cli + "' replay " + Trimmed(ReadFile(dir / "args"));
    if (fs::exists(dir / "stdin")) {
        command += " < stdin";
    } else {
        command += " < /dev/null";
    }
    const fs::path errPath = fs::temp_directory_path() /
                             ("kestrune-replay-" + GetParam() + "-" + std::to_string(getpid()));
    command += " 2>'" + errPath.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) {
        out.append(buf, n);
    }
    const int status = pclose(pipe);
    const std::string err = ReadFile(errPath);
    fs::remove(errPath);
    ASSERT_TRUE(WIFEXITED(status));
    const int expectedStatus = fs::exists(dir / "status") ? std::stoi(ReadFile(dir / "status")) : 0;
    EXPECT_EQ(WEXITSTATUS(status), expectedStatus) << err;
    EXPECT_EQ(out, ReadFile(dir / "expected"));
    if (expectedStatus != 0) {
        // One clear line on standard error.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(err.rfind("kestrune-cli: replay: ", 0), 0u) << err;
    }
}

// Standard output of `kestrune-cli replay ARGS` run in `dir`.
std::string RunReplay(const fs::path& dir, const std::string& args) {
    const std::string cli = std::string(KESTRUNE_BINARY_DIR) + "/bin/kestrune-cli";
    const std::string command = "cd '" + dir.string() + "' && '" + cli + "' replay " + args;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return "popen failed";
    }
    std::string out;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) {
        out.append(buf, n);
    }
    const int status = pclose(pipe);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "failed: " + out;
}

// A file of several times the part the replay reads at once, its lines cut by the parts' ends,
// arrives whole and once, from a file as from standard input.
TEST(ReplayLargeFile, ArrivesWholeInItsParts) {
    const fs::path dir =
        fs::temp_directory_path() / ("kestrune-replay-large-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string bytes;
    std::string text = "== text\n";
    for (int i = 0; bytes.size() < 900 * 1024; ++i) {
        const std::string line = "line " + std::to_string(i) + " caf\xc3\xa9";
        bytes += line + "\r\n";
        text += "line " + std::to_string(i) + " caf\\xc3\\xa9\\n";
    }
    text += "\n";
    std::ofstream(dir / "large.bin", std::ios::binary) << bytes;
    EXPECT_EQ(RunReplay(dir, "--dump text large.bin"), text);
    EXPECT_EQ(RunReplay(dir, "--dump text - < large.bin"), text);
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Data, Replay, testing::ValuesIn(CaseNames()), [](const auto& testInfo) {
    std::string name = testInfo.param;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

}  // namespace
