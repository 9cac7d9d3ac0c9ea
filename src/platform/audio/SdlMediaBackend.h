#pragma once

#include <memory>
#include <string>

#include "core/ports/MediaBackend.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace kestrune::platform {

class SdlAudioEngine;

// A media stream on SDL_mixer. The music role has SDL_mixer's one music stream (wav, mp3, ogg,
// midi and the tracker formats); the sound role a reserved channel playing a decoded chunk (wav,
// mp3, ogg, flac), so both sound at once. Loading happens on Play, on the calling thread.
class SdlMediaBackend : public MediaBackend {
public:
    SdlMediaBackend(std::shared_ptr<SdlAudioEngine> engine, MediaRole role);
    ~SdlMediaBackend() override;

    void SetListener(MediaBackendListener* listener) override { m_listener = listener; }
    std::string URL() const override { return m_url; }
    void SetURL(const std::string& url) override;
    void SetVolume(int volume) override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    void SetPositionZero() override;

private:
    enum class State { Idle, Playing, Paused };

    static std::string FileOf(const std::string& url);
    void Load();
    void Unload();
    void StartFromBeginning();
    int Stream() const;
    bool StreamBusy() const;
    void OnStreamFinished();

    std::shared_ptr<SdlAudioEngine> m_engine;
    const MediaRole m_role;
    MediaBackendListener* m_listener = nullptr;
    std::string m_url;
    std::string m_loadedUrl;
    Mix_Music* m_music = nullptr;
    Mix_Chunk* m_chunk = nullptr;
    int m_volume = 100;
    State m_state = State::Idle;
    bool m_rewind = false;
};

}  // namespace kestrune::platform
