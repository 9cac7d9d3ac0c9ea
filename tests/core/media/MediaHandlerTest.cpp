#include "core/media/MediaHandler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <stdlib.h>
#include <unistd.h>

#include "FakeMedia.h"
#include "base/Error.h"
#include "core/media/BuiltInSounds.h"

namespace kestrune {
namespace {

using Log = std::vector<std::string>;

class FakeSound : public SoundOutput {
public:
    bool HasWaveDevice() const override { return device; }
    void PlayWaveFile(const std::string& path) override { log.push_back("file " + path); }
    void PlayWaveData(std::shared_ptr<const std::string> bytes) override {
        log.push_back(bytes == FindWaveResource("KESTRUNE1")   ? "clip 1"
                      : bytes == FindWaveResource("KESTRUNE2") ? "clip 2"
                                                               : "clip ?");
    }
    bool device = true;
    Log log;
};

class FakeShell : public ShellServices, public MessageReporter {
public:
    std::int32_t OpenDocument(const std::string& file) override {
        log.push_back("open " + file);
        return openResult;
    }
    bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                      std::int32_t windowStyle) override {
        std::string call = "start " + program;
        for (const auto& argument : arguments)
            call += " [" + argument + "]";
        log.push_back(call + " mode " + std::to_string(windowStyle));
        return startResult;
    }
    bool IsDocumentOpener(const std::string& program) const override {
        return program == "desktop-open";
    }
    void ShowMessage(const std::string& message, const std::string& title) override {
        log.push_back("message " + title + ": " + message);
    }
    std::int32_t openResult = kShellOk;
    bool startResult = true;
    Log log;
};

struct Fixture {
    FakeSound sound;
    testing::RecordingProvider media;
    FakeShell shell;
};

TEST(MediaHandler, BeepPlaysTheBuiltInClipsByNumberAndNothingElse) {
    Fixture f;
    MediaHandler media(f.sound, f.media, f.shell, f.shell);
    for (int n : {2, 1, 7, 0, -1})
        media.Beep(n);
    media.PlayWAV("ding.wav");
    EXPECT_EQ(f.sound.log, (Log{"clip 2", "clip 1", "file ding.wav"}));
}

TEST(MediaHandler, WithoutAWaveDeviceSoundsAreSilentlySkipped) {
    Fixture f;
    f.sound.device = false;
    MediaHandler media(f.sound, f.media, f.shell, f.shell);
    f.sound.device = true;  // the device is looked for once, when the service is made
    media.Beep(1);
    media.PlayWAV("ding.wav");
    EXPECT_EQ(f.sound.log, Log{});
}

TEST(MediaHandler, MusicAndSoundAreTwoPlayersEachMadeOnce) {
    Fixture f;
    MediaHandler media(f.sound, f.media, f.shell, f.shell);
    EXPECT_TRUE(f.media.roles.empty());
    KestruneMediaPlayer& music = media.Music();
    EXPECT_EQ(&music, &media.Music());
    EXPECT_EQ(&media.Sound(), &media.Sound());
    EXPECT_NE(&music, &media.Sound());
    EXPECT_EQ(f.media.roles, (std::vector<MediaRole>{MediaRole::Music, MediaRole::Sound}));
}

TEST(MediaHandler, RunShellCommandPassesArgumentsAsAListAndReportsFailureOnce) {
    Fixture f;
    MediaHandler media(f.sound, f.media, f.shell, f.shell);
    media.RunShellCommand("\"/opt/my editor/edit\" -n \"C:\\My Scripts\\a.krs\" $(rm -rf x)", 3);
    f.shell.startResult = false;
    media.RunShellCommand("no-such-program", 1);
    media.RunShellCommand("   ", 1);
    EXPECT_EQ(
        f.shell.log,
        (Log{"start /opt/my editor/edit [-n] [C:\\My Scripts\\a.krs] [$(rm] [-rf] [x)] mode 3",
             "start no-such-program mode 1", "message Kestrune: Could not find program.",
             "message Kestrune: Could not find program."}));
    EXPECT_EQ(media.Errors().LastMessage(), "Could not find program.");
}

TEST(MediaHandler, ShellOpenKeepsTheDesktopsErrorCode) {
    Fixture f;
    MediaHandler media(f.sound, f.media, f.shell, f.shell);
    f.shell.openResult = kShellNoAssociation;
    media.ShellOpen("notes.xyz");
    EXPECT_EQ(media.LastShellError(), kShellNoAssociation);
    f.shell.openResult = kShellOk;
    media.ShellOpen("https://example.org/kestrune/");
    EXPECT_EQ(media.LastShellError(), kShellOk);
    EXPECT_EQ(f.shell.log, (Log{"open notes.xyz", "open https://example.org/kestrune/"}));
}

TEST(MediaHandler, ScriptFilesOpenWithTheRegisteredEditor) {
    Fixture f;
    MediaHandler media(f.sound, f.media, f.shell, f.shell);
    std::optional<std::string> registered;
    media.SetScriptOpenerLookup([&] { return registered; });

    f.shell.openResult = kShellNoAssociation;
    media.ShellOpen("a.krs");  // nothing registered: the desktop decides
    EXPECT_EQ(media.LastShellError(), kShellNoAssociation);

    registered = "\"/usr/bin/my editor\" %1";
    media.ShellOpen("/s/b c.KRS");
    EXPECT_EQ(media.LastShellError(), kShellOk);

    registered = "gedit";  // no %1: the file goes last
    media.ShellOpen("d.krs");

    f.shell.startResult = false;  // a registration that no longer starts
    media.ShellOpen("e.krs");
    EXPECT_EQ(media.LastShellError(), kShellNoAssociation);

    // The desktop's opener registered as the editor: its verdict on the file decides, so a
    // missing association still reaches the caller.
    f.shell.startResult = true;
    registered = "desktop-open %1";
    media.ShellOpen("f.krs");
    EXPECT_EQ(media.LastShellError(), kShellNoAssociation);

    media.SetScriptOpenerLookup([]() -> std::optional<std::string> {
        throw Error(errorNumber(1), "Non Existing Registry key");
    });
    EXPECT_NO_THROW(media.ShellOpen("g.krs"));
    EXPECT_EQ(media.LastShellError(), kShellNoAssociation);

    EXPECT_EQ(f.shell.log, (Log{"open a.krs", "start /usr/bin/my editor [/s/b c.KRS] mode 1",
                                "start gedit [d.krs] mode 1", "start gedit [e.krs] mode 1",
                                "open e.krs", "open f.krs", "open g.krs"}));
}

class RandomFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("kestrune-random-" +
               std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "folder.wav");
        for (const char* name : {"one.wav", ".hidden.wav", "THREE.WAV", "notes.txt", "noext"})
            std::ofstream(dir / name) << "x";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::set<std::string> Picks(MediaHandler& media, const std::string& pattern) {
        std::set<std::string> seen;
        for (int i = 0; i < 200; ++i)
            seen.insert(media.FindRandomFile(pattern));
        return seen;
    }

    Fixture f;
    std::filesystem::path dir;
};

TEST_F(RandomFileTest, PicksAmongMatchingFilesWithTheFolderPartInFront) {
    MediaHandler media(f.sound, f.media, f.shell, f.shell);
    const std::string slash = dir.string() + "/";
    EXPECT_EQ(
        Picks(media, slash + "*.wav"),
        (std::set<std::string>{slash + "one.wav", slash + ".hidden.wav", slash + "THREE.WAV"}));
    EXPECT_EQ(Picks(media, slash + "n??e*.*"), (std::set<std::string>{slash + "notes.txt"}));
    EXPECT_EQ(Picks(media, slash + "no*.*"),
              (std::set<std::string>{slash + "notes.txt", slash + "noext"}));

    // Backslashes separate folders as well and come back as the caller wrote them.
    std::string backslashed = dir.string();
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    EXPECT_EQ(Picks(media, backslashed + "\\one.*"),
              (std::set<std::string>{backslashed + "\\one.wav"}));
}

TEST_F(RandomFileTest, NoMatchOrNoFolderGivesTheEmptyString) {
    MediaHandler media(f.sound, f.media, f.shell, f.shell);
    EXPECT_EQ(media.FindRandomFile(dir.string() + "/*.mid"), "");
    EXPECT_EQ(media.FindRandomFile(dir.string() + "/folder.*"), "");  // folders are not files
    EXPECT_EQ(media.FindRandomFile(dir.string() + "/missing/*.wav"), "");
}

TEST_F(RandomFileTest, AFolderThatCannotBeListedRaises) {
    // A link that points at itself cannot be resolved, for root as for anybody.
    std::filesystem::create_directory_symlink("loop", dir / "loop");
    std::vector<std::string> patterns = {(dir / "loop").string() + "/*.wav"};
    const auto locked = dir / "locked";
    if (geteuid() != 0) {  // root lists and enters every folder
        std::filesystem::create_directories(locked / "inner");
        std::filesystem::permissions(locked, std::filesystem::perms::none);
        patterns.push_back(locked.string() + "/*.wav");
        patterns.push_back((locked / "inner").string() + "/*.wav");
    }
    MediaHandler media(f.sound, f.media, f.shell, f.shell);
    for (const std::string& pattern : patterns) {
        try {
            media.FindRandomFile(pattern);
            ADD_FAILURE() << pattern << ": no error raised";
        } catch (const Error& e) {
            EXPECT_EQ(e.number, kPathFileAccessError) << pattern;
        }
    }
    std::error_code ignored;
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all, ignored);
}

TEST_F(RandomFileTest, APatternWithoutAFolderLooksInTheWorkingFolder) {
    MediaHandler media(f.sound, f.media, f.shell, f.shell);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    const auto picks = Picks(media, "*.txt");
    std::filesystem::current_path(previous);
    EXPECT_EQ(picks, std::set<std::string>{"notes.txt"});
}

TEST(BuiltInSounds, AreShortEightBitMonoWavesThatAreNotSilent) {
    const std::pair<const char*, double> clips[] = {{"KESTRUNE1", 0.74}, {"KESTRUNE2", 0.54}};
    for (const auto& [name, seconds] : clips) {
        const auto wave = FindWaveResource(name);
        ASSERT_TRUE(wave) << name;
        ASSERT_GT(wave->size(), 44u);
        EXPECT_EQ(wave->substr(0, 4), "RIFF");
        EXPECT_EQ(wave->substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(wave->substr(36, 4), "data");
        EXPECT_NEAR(double(wave->size() - 44) / 11025, seconds, 0.01) << name;
        const auto [low, high] =
            std::minmax_element(wave->begin() + 44, wave->end(), [](char a, char b) {
                return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
            });
        EXPECT_GT(static_cast<unsigned char>(*high) - static_cast<unsigned char>(*low), 100)
            << name;
    }
    EXPECT_NE(*FindWaveResource("KESTRUNE1"), *FindWaveResource("KESTRUNE2"));
    EXPECT_FALSE(FindWaveResource("KESTRUNE7"));
}

}  // namespace
}  // namespace kestrune
