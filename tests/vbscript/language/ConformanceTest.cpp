// The conformance suite: each data/NAME.vbs runs with a WScript object whose Echo prints a
// line; its output must equal data/NAME.out. A script that ends in an unhandled error adds
// the line "error N line L" (the error's number and line), as the command-line tool reports it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/text/Convert.h"
#include "vbscript/Engine.h"

namespace kestrune::vbscript {
namespace {

namespace fs = std::filesystem;

class EchoObject : public Dispatch {
public:
    explicit EchoObject(std::string& out) : out_(out) {}
    DispId memberId(std::u16string_view name) override {
        if (namesEqual(name, u"Echo"))
            return 1;
        if (namesEqual(name, u"Quit"))
            return 2;
        return kUnknownMember;
    }
    Variant invoke(DispId id, InvokeKind, Args& args) override {
        if (id == 2)
            throw ScriptQuit(args.has(0) ? toLong(args[0]) : 0);
        std::u16string line;
        for (std::size_t i = 0; i < args.size(); ++i) {
            if (i > 0)
                line += u' ';
            line += args[i].isNull() ? std::u16string(u"Null") : toString(args[i]);
        }
        out_ += text::Utf16ToUtf8(line) + "\n";
        return {};
    }

private:
    std::string& out_;
};

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
    return s;
}

std::vector<std::string> scriptNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(KESTRUNE_TEST_DATA_DIR)) {
        if (entry.path().extension() == ".vbs")
            names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string runScript(const std::string& source) {
    std::string out;
    Engine engine;
    engine.setTimeout(std::chrono::milliseconds(5000));
    engine.addObject(u"WScript", makeRef<EchoObject>(out));
    try {
        const bool ok = engine.addCode(text::Utf8ToUtf16(source));
        if (!ok) {
            out += "error " + std::to_string(engine.error().number) + " line " +
                   std::to_string(engine.error().line) + "\n";
        }
    } catch (const ScriptQuit& q) {
        out += "quit " + std::to_string(q.exitCode) + "\n";
    }
    return out;
}

class Conformance : public ::testing::TestWithParam<std::string> {};

TEST_P(Conformance, OutputMatches) {
    const fs::path dir = KESTRUNE_TEST_DATA_DIR;
    const std::string source = readFile(dir / (GetParam() + ".vbs"));
    const std::string expected = readFile(dir / (GetParam() + ".out"));
    EXPECT_EQ(runScript(source), expected);
}

INSTANTIATE_TEST_SUITE_P(Scripts, Conformance, ::testing::ValuesIn(scriptNames()),
                         [](const auto& testInfo) { return testInfo.param; });

// Whole programs that cannot share one file: what comes first in the file matters, or the
// program does not compile at all.
struct WholeProgram {
    const char* name;
    const char* source;
    const char* expected;
};

class WholePrograms : public ::testing::TestWithParam<WholeProgram> {};

TEST_P(WholePrograms, OutputMatches) {
    EXPECT_EQ(runScript(GetParam().source), GetParam().expected);
}

const WholeProgram kWholePrograms[] = {
    {"OptionExplicitThenBlankLine", "Option Explicit\n\nDim a : a = 1\nWScript.Echo a\n", "1\n"},
    {"OptionExplicitThenComment", "Option Explicit\n' why\nREM more\nWScript.Echo 2\nb = 1\n",
     "2\nerror 500 line 5\n"},
    {"OptionExplicitThenColons", "Option Explicit : :\n:\nWScript.Echo 3\n", "3\n"},
};

INSTANTIATE_TEST_SUITE_P(Corners, WholePrograms, ::testing::ValuesIn(kWholePrograms),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace kestrune::vbscript
