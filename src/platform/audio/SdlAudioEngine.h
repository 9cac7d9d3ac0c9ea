#pragma once

#include <QObject>
#include <array>
#include <functional>
#include <memory>
#include <string>

struct Mix_Chunk;

namespace kestrune::platform {

// The one SDL audio device and mixer of the process, shared by every SDL backend. SDL_mixer
// reports the end of a channel or of the music from its audio thread; the engine only posts that
// to the thread that made it (the UI thread), where the registered handler runs.
class SdlAudioEngine {
public:
    // Channels kept out of SDL_mixer's free pool: one for PlayWAV and Beep, one for the sound
    // player. The music player has SDL_mixer's single music stream.
    static constexpr int kEffectsChannel = 0;
    static constexpr int kSoundPlayerChannel = 1;
    static constexpr int kReservedChannels = 2;
    // The finished notices are kept per stream: the reserved channels by number, then the music.
    static constexpr int kMusicStream = kReservedChannels;

    // The engine of the process, opened on first use and closed with its last user.
    static std::shared_ptr<SdlAudioEngine> Acquire();
    ~SdlAudioEngine();
    SdlAudioEngine(const SdlAudioEngine&) = delete;
    SdlAudioEngine& operator=(const SdlAudioEngine&) = delete;

    // False when not even the silent stand-in driver could be opened; every backend is then a
    // silent no-op.
    bool IsOpen() const { return m_open; }
    // A device that makes sound (or writes it, as the disk driver does): not the dummy driver.
    bool HasRealDevice() const { return m_open && m_driver != "dummy"; }
    const std::string& DriverName() const { return m_driver; }

    // A decoded chunk of a sound file or of in-memory file bytes; null when it is not a sound.
    static Mix_Chunk* LoadChunk(const std::string& path);
    static Mix_Chunk* LoadChunk(const void* bytes, std::size_t size);

    // The handler runs on the UI thread for each finished notice of the stream; a later owner
    // takes the stream over, and only the current owner's Clear removes it.
    void SetFinishedHandler(int stream, const void* owner, std::function<void()> handler);
    void ClearFinishedHandler(int stream, const void* owner);
    bool OwnsStream(int stream, const void* owner) const;

private:
    SdlAudioEngine();
    bool TryOpen();
    static void OnChannelFinished(int channel);
    static void OnMusicFinished();
    static void PostFinished(int stream);

    struct Handler {
        const void* owner = nullptr;
        std::function<void()> run;
    };

    bool m_open = false;
    std::string m_driver;
    QObject m_context;  // lives on the UI thread; queued calls die with it
    std::array<Handler, kReservedChannels + 1> m_handlers;
};

}  // namespace kestrune::platform
