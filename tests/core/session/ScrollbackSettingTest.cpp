/*
 * Checks that the terminal's ring size survives a trip through the session file, and what odd
 * stored values turn into. The first half saves a session and loads the file into a fresh one; the
 * second writes small files by hand and only loads them.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "core/session/Session.h"
#include "core/session/SessionFileBinding.h"
#include "core/terminal/Terminal.h"

namespace kestrune {
namespace {

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string TempFile(const std::string& name) {
    // The process id keeps test runs going on at the same time from sharing a file.
    return "/tmp/kestrune-scrollback-" + std::to_string(::getpid()) + "-" + name;
}

// The setting is stored only when it is not the default, and read back; what a hand-edited file
// holds out of range is brought into the range, and what is no number leaves the default.
TEST(ScrollbackSetting, StoredInTheSessionFileOnlyWhenNotTheDefault) {
    const std::string file = TempFile("save.xml");
    for (const int lines : {Terminal::kRingLines, 20000, Terminal::kMaxRingLines}) {
        SCOPED_TRACE(lines);
        Session saved;
        saved.Terminal().SetRingLines(lines);
        ASSERT_TRUE(SaveSessionFile(file, saved));
        const std::string element = "<ScrollbackLines value=\"" + std::to_string(lines) + "\"/>";
        EXPECT_EQ(FileText(file).find(element) != std::string::npos, lines != Terminal::kRingLines);
        // Looks for the bare name too, so an element written in some other form does not pass as
        // absent.
        EXPECT_EQ(FileText(file).find("ScrollbackLines") != std::string::npos,
                  lines != Terminal::kRingLines);
        Session loaded;
        ASSERT_TRUE(LoadSessionFile(file, loaded));
        EXPECT_EQ(loaded.Terminal().RingLines(), lines);
    }
    std::remove(file.c_str());

    struct Case {
        const char* value;
        int lines;
    };
    // Too large a number such as 250000 ends at the maximum, but one of twenty digits, past what
    // 64 bits hold, gives the default. Numbers that are too small, like 12 and -5, end at the
    // default as well.
    const Case cases[] = {
        {"250000", Terminal::kMaxRingLines},
        {"99999999999999999999", Terminal::kRingLines},
        {"12", Terminal::kRingLines},
        {"-5", Terminal::kRingLines},
        {"lots", Terminal::kRingLines},
        {"", Terminal::kRingLines},
        {"30000.4", 30000},
    };
    const std::string edited = TempFile("edited.xml");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is loaded below.
        std::ofstream(edited, std::ios::binary)
            << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<savefile>\n <options>\n"
               "  <ScrollbackLines value=\""
            << c.value << "\"/>\n  <TabWidth value=\"4\"/>\n </options>\n</savefile>\n";
        Session loaded;
        ASSERT_TRUE(LoadSessionFile(edited, loaded));
        EXPECT_EQ(loaded.Terminal().RingLines(), c.lines);
        EXPECT_EQ(loaded.Terminal().TabWidth, 4);  // the rest of the options still read
    }
    std::remove(edited.c_str());
}

}  // namespace
}  // namespace kestrune
