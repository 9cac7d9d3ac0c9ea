#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/ports/MediaBackend.h"

namespace kestrune {

// One media player that arbitrates play requests by priority: a new request interrupts, waits
// for, or is refused by the one that is playing. Scripts drive it as Application.Media.Music and
// Application.Media.Sound.
class KestruneMediaPlayer : private MediaBackendListener {
public:
    static constexpr const char* kErrorSource = "KestruneMediaPlayer";

    explicit KestruneMediaPlayer(std::unique_ptr<MediaBackend> backend);
    ~KestruneMediaPlayer() override;
    KestruneMediaPlayer(const KestruneMediaPlayer&) = delete;
    KestruneMediaPlayer& operator=(const KestruneMediaPlayer&) = delete;

    // Throws kestrune::Error with the source kErrorSource when the request was to start at once
    // and the media could not be played; the player is idle afterwards.
    void RequestPlay(const std::string& fileName, float Priority, float Volume,
                     std::int32_t Loopcount, bool Continue);
    void Play();
    void StopPlaying();
    void ApplyVolume();

    // The current request, for the object model and for tests.
    const std::string& File() const { return file_; }
    float Priority() const { return priority_; }
    float Volume() const { return volume_; }
    std::int32_t LoopsLeft() const { return loopsLeft_; }
    bool ContinueFlag() const { return continue_; }
    bool IsIdle() const { return loopsLeft_ == 0; }

private:
    void ClearRequest();
    void OnPlayStateChange(MediaPlayState state) override;
    void OnMediaError() override;

    std::unique_ptr<MediaBackend> backend_;
    std::string file_;
    float priority_ = 0;
    float volume_ = 100;
    std::int32_t loopsLeft_ = 0;
    bool continue_ = true;
    // Fixed when the player is made; nothing changes it.
    const float masterVolume_ = 100;
};

}  // namespace kestrune
