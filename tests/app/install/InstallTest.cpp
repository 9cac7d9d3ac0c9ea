// The installed programs' face to a desktop: --help and --version answer without a window, and
// the MIME types tell a saved session and a script module from other files.
#include <QByteArray>
#include <QMimeDatabase>

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/RunProcess.h"

namespace kestrune {
namespace {

namespace fs = std::filesystem;

struct OptionCase {
    const char* program;
    std::vector<std::string> args;
    std::string expectedStart;  // standard output begins with this
    const char* alsoContains;   // and contains this
};

void PrintTo(const OptionCase& c, std::ostream* os) {
    *os << c.program;
    for (const std::string& arg : c.args) {
        *os << ' ' << arg;
    }
}

class InformationOption : public testing::TestWithParam<OptionCase> {};

TEST_P(InformationOption, PrintsAndExitsWithoutAWindow) {
    const OptionCase& c = GetParam();
    const auto r = test::RunProcess(std::string(KESTRUNE_BINARY_DIR "/bin/") + c.program, c.args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind(c.expectedStart, 0), 0u) << r.out;
    EXPECT_NE(r.out.find(c.alsoContains), std::string::npos) << r.out;
}

const OptionCase kOptionCases[] = {
    {"kestrune", {"--version"}, "kestrune " KESTRUNE_VERSION "\n", "\n"},
    {"kestrune", {"--help"}, "usage: kestrune [FILE]\n", "--version"},
    {"kestrune", {"-h"}, "usage: kestrune [FILE]\n", "--help"},
    {"kestrune-cli", {"--version"}, "kestrune-cli " KESTRUNE_VERSION "\n", "\n"},
    {"kestrune-cli", {"--help"}, "usage:\n", "kestrune-cli --help | --version"},
};

INSTANTIATE_TEST_SUITE_P(Programs, InformationOption, testing::ValuesIn(kOptionCases),
                         [](const testing::TestParamInfo<OptionCase>& testInfo) {
                             std::string name = std::string(testInfo.param.program) + "_";
                             for (const std::string& arg : testInfo.param.args) {
                                 name += arg;
                             }
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });

// The program's MIME rules merged with the system's into one database, as the installed package's
// trigger merges them, read the way a Qt file manager reads it.
class MimeTypes : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = fs::temp_directory_path() / ("kestrune-mime-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        const fs::path packages = dir_ / "mime" / "packages";
        fs::create_directories(packages);
        fs::copy_file("/usr/share/mime/packages/freedesktop.org.xml",
                      packages / "freedesktop.org.xml");
        fs::copy_file(fs::path(KESTRUNE_SOURCE_DIR) / "resources/linux/kestrune-mime.xml",
                      packages / "kestrune.xml");
        const auto r =
            test::RunProcess("/usr/bin/update-mime-database", {(dir_ / "mime").string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Read once, at the database's first use.
        ::setenv("XDG_DATA_DIRS", dir_.c_str(), 1);
        ::setenv("XDG_DATA_HOME", dir_.c_str(), 1);
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }

    static std::string typeOf(const std::string& name, const std::string& content) {
        const fs::path file = dir_ / name;
        std::ofstream(file, std::ios::binary) << content;
        return QMimeDatabase()
            .mimeTypeForFile(QString::fromStdString(file.string()))
            .name()
            .toStdString();
    }

    static inline fs::path dir_;
};

TEST_F(MimeTypes, SessionFilesAndScriptModulesAndNothingElse) {
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
    struct Case {
        const char* name;
        std::string content;
        const char* expected;
    };
    const Case cases[] = {
        // As the program writes it (CR LF), as default.xml has it (LF), with no declaration.
        {"saved.xml", declaration + "\r\n<savefile>\r\n\t<aliases/>\r\n</savefile>\r\n",
         "application/x-kestrune-session"},
        {"default.xml", declaration + "\n<savefile>\n\t<aliases/>\n</savefile>\n",
         "application/x-kestrune-session"},
        {"bare.xml", "<savefile>\n</savefile>\n", "application/x-kestrune-session"},
        // Other XML, even XML holding a savefile element below its root, stays XML.
        {"other.xml", declaration + "\r\n<settings>\r\n</settings>\r\n", "application/xml"},
        {"nested.xml", declaration + "\n<backup>\n<savefile>\n</savefile>\n</backup>\n",
         "application/xml"},
        {"module.krs", "Sub Hello()\r\n    Session.Echo \"hi\"\r\nEnd Sub\r\n",
         "text/x-kestrune-script"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(typeOf(c.name, c.content), c.expected) << c.name;
    }
    QMimeDatabase db;
    EXPECT_TRUE(db.mimeTypeForName(QStringLiteral("text/x-kestrune-script"))
                    .inherits(QStringLiteral("text/plain")));
}

}  // namespace
}  // namespace kestrune
