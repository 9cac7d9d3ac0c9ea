#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AudioTestSupport.h"
#include "MediaFakes.h"
#include "base/Error.h"
#include "core/media/MediaHandler.h"
#include "platform/audio/SdlAudio.h"

namespace kestrune {
namespace {

using platform::SdlAudio;
using testing::EndCounter;
using testing::SpinUntil;

constexpr int kAudible = 3000;  // of 32767: well above dither or rounding noise

class DiskAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The disk driver writes what would have been heard to a file, faster than real time.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(testing::Sox(
            {"-n", "-r", "44100", "-c", "1", Path("tone.wav"), "synth", "0.3", "sine", "440"}));
        ASSERT_TRUE(testing::Sox(
            {"-n", "-r", "44100", "-c", "2", Path("tone.ogg"), "synth", "0.4", "sine", "660"}));
        testing::WriteMidi(Path("tune.mid").toStdString());
    }
    QString Path(const char* name) const { return dir.filePath(name); }
    std::string File(const char* name) const { return Path(name).toStdString(); }
    // Each device session writes its own file, so a result shows what that session played.
    std::string NewOutput(const char* name) {
        const std::string output = File(name);
        setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
        return output;
    }

    QTemporaryDir dir;
};

TEST_F(DiskAudioTest, TheMusicStreamPlaysWavOggAndMidiToTheirEnd) {
    for (const char* name : {"tone.wav", "tone.ogg", "tune.mid"}) {
        const std::string output = NewOutput("out.raw");
        {
            SdlAudio audio;
            ASSERT_EQ(audio.DriverName(), "disk");
            EXPECT_TRUE(audio.HasWaveDevice());
            auto backend = audio.CreateMediaBackend(MediaRole::Music);
            EndCounter counter;
            backend->SetListener(&counter);
            backend->SetURL(File(name));
            backend->SetVolume(100);
            ASSERT_NO_THROW(backend->Play()) << name;
            ASSERT_TRUE(SpinUntil([&] { return counter.ends == 1; })) << name;
            EXPECT_EQ(counter.errors, 0);
        }
        EXPECT_GT(testing::PeakOf(output), kAudible) << name;
    }
}

TEST_F(DiskAudioTest, MusicAndSoundPlayersSoundAtOnceAndCountTheirLoops) {
    const std::string output = NewOutput("both.raw");
    {
        SdlAudio audio;
        testing::CountingProvider players(audio);
        testing::NoShell shell;
        MediaHandler media(audio, players, shell, shell);
        media.Music().RequestPlay(File("tone.ogg"), 1, 100, 3, false);
        media.Sound().RequestPlay(File("tone.wav"), 1, 50, 2, false);
        EXPECT_FALSE(media.Music().IsIdle());
        EXPECT_FALSE(media.Sound().IsIdle());
        EXPECT_TRUE(SpinUntil([&] { return media.Music().IsIdle() && media.Sound().IsIdle(); }));
        // Each end of playback is reported once: a lost one would stop early, a doubled one
        // (a halt taken for an end) would skip a play.
        EXPECT_EQ(players.musicPlays, 3);
        EXPECT_EQ(players.soundPlays, 2);
    }
    EXPECT_GT(testing::PeakOf(output), kAudible);
}

TEST_F(DiskAudioTest, BeepReturnsAtOnceAndPlaysOnlyTheBuiltInNumbers) {
    const std::string output = NewOutput("beep.raw");
    {
        SdlAudio audio;
        testing::NoShell shell;
        MediaHandler media(audio, audio, shell, shell);
        media.Beep(7);
        EXPECT_FALSE(audio.IsSoundPlaying());
        media.Beep(2);
        EXPECT_TRUE(audio.IsSoundPlaying());  // returned before the clip ended
        media.PlayWAV(File("tone.wav"));      // replaces it on the same voice
        EXPECT_TRUE(audio.IsSoundPlaying());
        EXPECT_TRUE(SpinUntil([&] { return !audio.IsSoundPlaying(); }));
        media.PlayWAV(File("missing.wav"));
        EXPECT_FALSE(audio.IsSoundPlaying());
    }
    EXPECT_GT(testing::PeakOf(output), kAudible);
}

TEST_F(DiskAudioTest, ASoundFileThatIsAPipeIsNotWaitedFor) {
    NewOutput("pipe.raw");
    const std::string pipe = File("sound.wav");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    SdlAudio audio;
    testing::NoShell shell;
    MediaHandler media(audio, audio, shell, shell);
    auto played = std::async(std::launch::async, [&] { media.PlayWAV(pipe); });
    const bool returned = played.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!returned) {
        // Let the stuck open see a writer come and go, so the test ends.
        ::close(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK));
    }
    played.wait();
    EXPECT_TRUE(returned);
    EXPECT_FALSE(audio.IsSoundPlaying());
}

TEST_F(DiskAudioTest, OnlyTheRealEndOfPlaybackIsReported) {
    NewOutput("stop.raw");
    SdlAudio audio;
    for (MediaRole role : {MediaRole::Music, MediaRole::Sound}) {
        auto backend = audio.CreateMediaBackend(role);
        EndCounter counter;
        counter.stillPlaying = [&] { return audio.IsStreamPlaying(role); };
        backend->SetListener(&counter);
        backend->SetURL(File("tone.ogg"));
        backend->Play();
        backend->Stop();
        backend->Play();
        backend->Pause();
        backend->Play();  // resumes
        // What the player does when a new request interrupts: pause, load, rewind, play.
        backend->Pause();
        backend->SetURL(File("tone.wav"));
        backend->SetPositionZero();
        backend->Play();
        ASSERT_TRUE(SpinUntil([&] { return counter.ends > 0; }));
        EXPECT_EQ(counter.early, 0);
        EXPECT_FALSE(audio.IsStreamPlaying(role));
    }
}

TEST_F(DiskAudioTest, ANewBackendOfARoleKeepsItsNoticesWhenAnOlderOneGoes) {
    NewOutput("takeover.raw");
    SdlAudio audio;
    auto older = audio.CreateMediaBackend(MediaRole::Music);
    older->SetURL(File("tone.ogg"));
    older->Play();
    auto newer = audio.CreateMediaBackend(MediaRole::Music);
    EndCounter counter;
    newer->SetListener(&counter);
    newer->SetURL(File("tone.wav"));
    newer->Play();
    older.reset();
    // Whether the newer stream is still playing at this moment depends on how far the disk driver,
    // which plays faster than real time, has got; its end notice reaching its own listener is what
    // shows the older one's going left it alone.
    EXPECT_TRUE(SpinUntil([&] { return counter.ends == 1; }));
}

TEST_F(DiskAudioTest, MediaThatCannotBePlayedRaisesWithThePlayersSource) {
    NewOutput("errors.raw");
    std::ofstream(File("notes.ogg")) << "not a sound";
    SdlAudio audio;
    testing::NoShell shell;
    MediaHandler media(audio, audio, shell, shell);
    const std::pair<std::string, int> cases[] = {
        {File("missing.ogg"), kMediaFileNotFound},
        {File("notes.ogg"), kMediaCannotPlay},
        {"https://example.org/tune.ogg", kMediaCannotPlay}};
    for (const auto& [name, number] : cases) {
        for (KestruneMediaPlayer* player : {&media.Music(), &media.Sound()}) {
            try {
                player->RequestPlay(name, 1, 100, 1, false);
                ADD_FAILURE() << name << " played";
            } catch (const Error& e) {
                EXPECT_EQ(e.number, number) << name;
                EXPECT_EQ(e.source, "KestruneMediaPlayer");
            }
            EXPECT_TRUE(player->IsIdle());
        }
    }
    // The players still work afterwards, and take local files by address too.
    media.Music().RequestPlay("file://" + File("tone.wav"), 1, 100, 1, false);
    EXPECT_TRUE(SpinUntil([&] { return media.Music().IsIdle(); }));
}

}  // namespace
}  // namespace kestrune
