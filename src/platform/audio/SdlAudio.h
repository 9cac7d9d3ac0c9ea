#pragma once

#include <memory>
#include <string>

#include "core/ports/MediaBackend.h"
#include "core/ports/SoundOutput.h"

struct Mix_Chunk;

namespace kestrune::platform {

class SdlAudioEngine;

// The program's audio on SDL2_mixer: short sounds on a channel of their own, and the media
// backends of the two players. Make it on the UI thread, with a Qt event loop running there to
// carry the end-of-playback notices. With no audio device everything stays silent.
class SdlAudio : public SoundOutput, public MediaBackendProvider {
public:
    SdlAudio();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    bool HasWaveDevice() const override;
    void PlayWaveFile(const std::string& path) override;
    void PlayWaveData(std::shared_ptr<const std::string> waveBytes) override;

    std::unique_ptr<MediaBackend> CreateMediaBackend(MediaRole role) override;

    // The SDL driver in use ("pulseaudio", "alsa", "disk", "dummy"; empty when none opened).
    std::string DriverName() const;
    // Whether a PlayWAV or Beep sound is still sounding.
    bool IsSoundPlaying() const;
    // Whether the stream of a player's role is sounding (or paused) as far as SDL knows.
    bool IsStreamPlaying(MediaRole role) const;

private:
    void PlayEffect(Mix_Chunk* chunk);

    std::shared_ptr<SdlAudioEngine> m_engine;
    Mix_Chunk* m_effect = nullptr;
};

}  // namespace kestrune::platform
