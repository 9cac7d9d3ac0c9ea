#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>

#include "AudioTestSupport.h"
#include "MediaFakes.h"
#include "core/media/MediaHandler.h"
#include "platform/audio/SdlAudio.h"

namespace kestrune {
namespace {

TEST(NoAudioDevice, EverythingStaysSilentAndNothingFails) {
    // A driver that does not exist, as on a machine without sound.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    QTemporaryDir dir;
    const std::string wav = dir.filePath("tone.wav").toStdString();
    ASSERT_TRUE(testing::Sox({"-n", QString::fromStdString(wav), "synth", "0.2", "sine", "440"}));

    platform::SdlAudio audio;
    EXPECT_EQ(audio.DriverName(), "dummy");
    EXPECT_FALSE(audio.HasWaveDevice());
    testing::NoShell shell;
    MediaHandler media(audio, audio, shell, shell);
    EXPECT_FALSE(media.WaveOutputPresent());
    media.Beep(1);
    media.PlayWAV(wav);
    EXPECT_FALSE(audio.IsSoundPlaying());

    EXPECT_NO_THROW(media.Music().RequestPlay(wav, 1, 100, 1, false));
    EXPECT_NO_THROW(media.Sound().RequestPlay(wav, 1, 100, -1, false));
    EXPECT_TRUE(testing::SpinUntil([&] { return media.Music().IsIdle(); }));
    media.Sound().StopPlaying();
    EXPECT_TRUE(media.Sound().IsIdle());
}

}  // namespace
}  // namespace kestrune
