#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include <pugixml.hpp>

#include "MemorySession.h"
#include "base/text/Utf.h"
#include "core/persistence/SessionFileReader.h"
#include "core/persistence/SessionFileWriter.h"

namespace kestrune::test {
namespace {

const std::string kData = KESTRUNE_TEST_DATA_DIR;

// One session of every shape the file carries: names and patterns that need escaping, a command
// of several lines and one holding the CDATA end marker, every modifier form of a key binding,
// a system colour with its top bits set and a fractional command box height.
MemorySession FullSession() {
    MemorySession s;
    s.rules[0] = {
        {"k", "k", "kill %1\r\n", true, false, true},
        {"a&b <\"q\">", "x<y&z", "one\r\ntwo\r\n", false, true, false},
        {"cdata", "^c$", "say ]]> end]]>", true, true, true},
    };
    s.rules[1] = {{"hungry", "You are hungry", "eat bread\r\n", true, false, true}};
    s.rules[2] = {{"red", "\\a", "\x1b[31m", false, false, false},
                  {"tab\tname", "caf\u00e9", "\u00a3 1\r\n", true, true, false}};
    s.modules = {{"main", "%SessionPath%\\main.krs", true}, {"old", "/tmp/x.krs", false}};
    s.keyBindings = {{112, 6, "look\r\n"},
                     {'Q', 0, "quit"},
                     {'5', 7, "a\r\nb\r\n"},
                     {37, 1, "west\r\n"},
                     {65, 8, ""}};
    for (int i = 0; i < kPaletteSize; ++i) {
        s.palette[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(i * 0x0F0F0F);
    }
    s.palette[1] = 0x0000FF;
    s.defaultColor = 2;
    s.fontName = "DejaVu Sans Mono";
    s.fontSize = 10;
    s.fontBold = true;
    s.tabWidth = 4;
    s.cmdBoxBack = 0x80000005;
    s.cmdBoxFore = 0x00FF00;
    s.cmdBoxHeight = 1102.5;
    s.jumpOnKeyPressed = true;
    s.jumpOnOutput = false;
    s.sessionName = "Aardwolf & co";
    s.host = "mud.example.org";
    s.port = 4000;
    s.walkLetters = "nsewud";
    s.walkLettersEnabled = false;
    return s;
}

TEST(SessionFileWriter, LayoutMatchesGoldenFiles) {
    EXPECT_EQ(SessionFileWriter::BuildText(MemorySession{}), ReadFileBytes(kData + "/Empty.xml"));
    EXPECT_EQ(SessionFileWriter::BuildText(FullSession()), ReadFileBytes(kData + "/Full.xml"));
}

TEST(SessionFileWriter, EverySessionShapeRoundTrips) {
    MemorySession original = FullSession();
    // Every combination of the three rule flags, on every kind.
    for (auto& list : original.rules) {
        for (int flags = 0; flags < 8; ++flags) {
            list.push_back({"flags" + std::to_string(flags), "p" + std::to_string(flags), "c\r\n",
                            (flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0});
        }
    }
    const std::string path = TempPath("roundtrip.xml");
    ASSERT_TRUE(SessionFileWriter().Save(path, original));
    MemorySession loaded;
    ASSERT_TRUE(SessionFileReader().Load(path, loaded));
    // A shift state outside 1..7 is stored without modifiers.
    original.keyBindings[4].shift = 0;
    EXPECT_TRUE(SameContent(original, loaded));
    EXPECT_EQ(loaded.cmdBoxBack, 0x000005u);
    EXPECT_EQ(loaded.rules[0][2].command, "say ]]> end]]>");
    EXPECT_EQ(loaded.rules[2][1].name, "tab\tname");
    // Saving what was loaded gives the same bytes again.
    EXPECT_EQ(SessionFileWriter::BuildText(loaded), ReadFileBytes(path));
    std::remove(path.c_str());
}

// The file stays ISO-8859-1 declared with Windows-1252 bytes; a character beyond that code page is
// a character reference wherever a text stands (attribute, element text, CDATA), so a character
// of every Unicode plane comes back, and a reader that knows nothing of this (pugixml reading the
// file as the ISO-8859-1 it declares) still reads every one of them.
TEST(SessionFileWriter, CharactersOfEveryPlaneRoundTripAndOlderReadersReadThem) {
    std::string all = "\u00e9\u2603\u0080";  // a Windows-1252 letter, a snowman, a C1 control
    for (char32_t plane = 1; plane <= 16; ++plane) {
        text::AppendUtf8(all, plane * 0x10000 + (plane == 16 ? 0xFFFD : 0x0041));
    }
    const std::string t = "<" + all + "]]>&";
    MemorySession original;
    original.rules[0] = {{"name " + t, "pattern " + t, "command " + t, true, false, false}};
    original.rules[2] = {{t, t, t, false, true, true}};
    original.modules = {{"module " + t, "/tmp/" + t + ".krs", true}};
    original.keyBindings = {{'K', 0, "key " + t}};
    original.sessionName = "session " + t;
    original.host = "host " + t;
    original.walkLetters = t;
    original.fontName = "font " + t;

    const std::string path = TempPath("planes.xml");
    ASSERT_TRUE(SessionFileWriter().Save(path, original));
    const std::string bytes = ReadFileBytes(path);
    EXPECT_TRUE(bytes.starts_with("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
    EXPECT_FALSE(text::IsUtf8(bytes));  // the snowman is a reference, the é its one byte
    EXPECT_NE(bytes.find("&#x2603;"), std::string::npos);
    EXPECT_NE(bytes.find("&#x10FFFD;"), std::string::npos);
    EXPECT_NE(bytes.find("]]>&#x2603;<![CDATA["), std::string::npos);

    MemorySession loaded;
    ASSERT_TRUE(SessionFileReader().Load(path, loaded));
    EXPECT_TRUE(SameContent(original, loaded));
    EXPECT_EQ(loaded.rules[0][0].command, "command " + t);
    EXPECT_EQ(loaded.keyBindings.at(0).command, "key " + t);
    EXPECT_EQ(loaded.fontName, "font " + t);

    pugi::xml_document older;
    ASSERT_TRUE(older.load_file(path.c_str(), pugi::parse_default, pugi::encoding_latin1));
    const pugi::xml_node alias = older.child("savefile").child("aliases").child("alias");
    EXPECT_EQ(std::string(alias.attribute("name").value()), "name " + t);
    EXPECT_EQ(std::string(alias.child("pattern").text().get()), "pattern " + t);
    std::string command;
    for (const pugi::xml_node piece : alias.child("event").children())
        command += piece.value();
    EXPECT_EQ(command, "command " + t);
    std::remove(path.c_str());
}

class FailingSource : public MemorySession {
public:
    std::vector<SessionFileKeyBinding> KeyBindings() const override {
        throw std::runtime_error("key bindings unavailable");
    }
};

TEST(SessionFileWriter, FailedSaveReportsAndLeavesTheOldFile) {
    const std::string path = TempPath("failed.xml");
    ASSERT_TRUE(SessionFileWriter().Save(path, FullSession()));
    const std::string before = ReadFileBytes(path);

    try {
        SessionFileWriter().Save(path, FailingSource{});
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.number, static_cast<std::int32_t>(0x80040066));
        EXPECT_EQ(e.source, "clsUserSettings");
        EXPECT_EQ(e.description, "key bindings unavailable");
    }
    EXPECT_EQ(ReadFileBytes(path), before);

    try {
        SessionFileWriter().Save(TempPath("no-such-folder/x.xml"), MemorySession{});
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.number, static_cast<std::int32_t>(0x80040066));
        EXPECT_NE(e.description.find("no-such-folder"), std::string::npos) << e.description;
    }

    // No temporary file is left beside the session file.
    const auto folder = std::filesystem::path(path).parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().string().find(path + ".tmp"), std::string::npos) << entry.path();
    }
    std::remove(path.c_str());
}

TEST(SessionFileWriter, HeightIsWrittenInFixedNotation) {
    const struct {
        double height;
        const char* written;
        double read;
    } cases[] = {
        {1102.5, "1102.5", 1102.5},
        {1500, "1500", 1500},
        {1e-4, "0.0001", 1e-4},
        {1e30, "1000000000000000019884624838656", 1e30},
        {-0.0, "0", 0},
        {-2.5e-7, "-0.00000025", -2.5e-7},
        {4.9406564584124654e-324, nullptr, 4.9406564584124654e-324},
    };
    const std::string path = TempPath("height.xml");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        MemorySession session;
        session.cmdBoxHeight = c.height;
        const std::string text = SessionFileWriter::BuildText(session);
        const std::size_t start = text.find("height=\"") + 8;
        const std::string written = text.substr(start, text.find('"', start) - start);
        if (c.written) {
            EXPECT_EQ(written, c.written);
        }
        EXPECT_EQ(written.find_first_of("eE"), std::string::npos) << written;
        ASSERT_TRUE(SessionFileWriter().Save(path, session));
        MemorySession loaded;
        ASSERT_TRUE(SessionFileReader().Load(path, loaded));
        EXPECT_EQ(loaded.cmdBoxHeight, c.read);
        EXPECT_FALSE(std::signbit(loaded.cmdBoxHeight) && c.read == 0);
    }
    std::remove(path.c_str());
}

// The atomic save renames a new file into place; done naively that swaps a symbolic link for a
// regular file, a FIFO for a file, and the old file's permissions for the umask.
TEST(SessionFileWriter, SaveReplacesTheRealFileKeepingItsMode) {
    namespace fs = std::filesystem;
    const fs::path folder = TempPath("atomic");
    fs::remove_all(folder);
    fs::create_directories(folder / "real");
    MemorySession changed = FullSession();
    changed.host = "changed.example.org";
    const std::string expected = SessionFileWriter::BuildText(changed);

    // A link (relative, through a second link) is written through; the links stay links.
    ASSERT_TRUE(SessionFileWriter().Save((folder / "real/s.xml").string(), FullSession()));
    fs::create_symlink("real/s.xml", folder / "first.xml");
    fs::create_symlink("first.xml", folder / "link.xml");
    ASSERT_TRUE(SessionFileWriter().Save((folder / "link.xml").string(), changed));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "link.xml")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "first.xml")));
    EXPECT_EQ(ReadFileBytes((folder / "real/s.xml").string()), expected);

    // A link to a file not yet there creates that file.
    fs::create_symlink("real/new.xml", folder / "dangling.xml");
    ASSERT_TRUE(SessionFileWriter().Save((folder / "dangling.xml").string(), changed));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "dangling.xml")));
    EXPECT_EQ(ReadFileBytes((folder / "real/new.xml").string()), expected);

    // A private file stays private.
    fs::permissions(folder / "real/s.xml", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(SessionFileWriter().Save((folder / "link.xml").string(), FullSession()));
    EXPECT_EQ(fs::status(folder / "real/s.xml").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);

    // A FIFO is not replaced by a file.
    const fs::path fifo = folder / "fifo.xml";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    try {
        SessionFileWriter().Save(fifo.string(), changed);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.number, static_cast<std::int32_t>(0x80040066));
        EXPECT_EQ(e.description,
                  "Cannot save to the file '" + fifo.string() + "': it is not a regular file.");
    }
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    fs::remove_all(folder);
}

// XML has no form for a NUL character and the parser rejects a file holding one, so a save that
// would write one is refused and the old file stays loadable.
TEST(SessionFileWriter, NulInAnyTextRefusesTheSave) {
    using namespace std::string_literals;
    struct Case {
        const char* where;
        void (*spoil)(MemorySession&);
        const char* description;  // its start
    };
    const Case cases[] = {
        {"command", [](MemorySession& s) { s.rules[0][0].command = "say \0x"s; },
         "The alias 'k' holds a NUL character (Chr(0))"},
        {"pattern", [](MemorySession& s) { s.rules[1][0].pattern = "a\0"s; },
         "The action 'hungry' holds a NUL character"},
        {"key binding", [](MemorySession& s) { s.keyBindings[1].command = "\0"s; },
         "The key binding 'Q' holds a NUL character"},
        {"host", [](MemorySession& s) { s.host = "mud\0.org"s; }, "A text holds a NUL character"},
    };
    const std::string path = TempPath("nul.xml");
    ASSERT_TRUE(SessionFileWriter().Save(path, FullSession()));
    const std::string before = ReadFileBytes(path);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        MemorySession spoilt = FullSession();
        c.spoil(spoilt);
        try {
            SessionFileWriter().Save(path, spoilt);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.number, static_cast<std::int32_t>(0x80040066));
            EXPECT_EQ(e.description.rfind(c.description, 0), 0u) << e.description;
        }
        EXPECT_EQ(ReadFileBytes(path), before);
    }
    MemorySession loaded;
    EXPECT_TRUE(SessionFileReader().Load(path, loaded));
    std::remove(path.c_str());
}

}  // namespace
}  // namespace kestrune::test
