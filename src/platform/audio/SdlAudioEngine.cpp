#include "platform/audio/SdlAudioEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <QMetaObject>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>

#ifdef KESTRUNE_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace kestrune::platform {
namespace {

std::atomic<SdlAudioEngine*> g_engine{nullptr};
std::weak_ptr<SdlAudioEngine> g_shared;

constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
constexpr int kChunkFrames = 1024;

// General MIDI soundfonts that Debian's soundfont packages install, best first.
constexpr const char* kSoundFonts[] = {
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
};

// Mix_LoadWAV_RW leaves the source open when it meets a format it does not know, even when told
// to close it; closing it ourselves is right on every path.
Mix_Chunk* LoadAndClose(SDL_RWops* source) {
    if (!source)
        return nullptr;
    Mix_Chunk* chunk = Mix_LoadWAV_RW(source, 0);
    SDL_RWclose(source);
    return chunk;
}

#ifdef KESTRUNE_HAVE_ALSA
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

// A machine without sound is a normal case, not an error to print: libasound's complaints while
// SDL probes for a device are swallowed, and later ones are printed as usual.
class QuietDeviceSearch {
public:
#ifdef KESTRUNE_HAVE_ALSA
    QuietDeviceSearch() {
        snd_lib_error_set_handler(&QuietAlsa);
    }
    ~QuietDeviceSearch() {
        snd_lib_error_set_handler(nullptr);
    }
#endif
};

void ChooseSoundFont() {
    const char* chosen = std::getenv("SDL_SOUNDFONTS");
    if (chosen && *chosen)
        return;  // the user's choice stands
    for (const char* path : kSoundFonts) {
        std::error_code ec;
        if (std::filesystem::exists(path, ec)) {
            Mix_SetSoundFonts(path);
            return;
        }
    }
}

}  // namespace

std::shared_ptr<SdlAudioEngine> SdlAudioEngine::Acquire() {
    if (auto engine = g_shared.lock())
        return engine;
    std::shared_ptr<SdlAudioEngine> engine(new SdlAudioEngine());
    g_shared = engine;
    return engine;
}

SdlAudioEngine::SdlAudioEngine() {
    // SDL would otherwise turn Ctrl+C into an SDL_QUIT event that nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const QuietDeviceSearch quiet;
    if (!TryOpen()) {
        // No usable device: the dummy driver swallows the output, so playback still runs its
        // course (and ends) without a sound and without an error.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        TryOpen();
    }
    if (!m_open)
        return;
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3 | MIX_INIT_MID);
    ChooseSoundFont();
    Mix_AllocateChannels(std::max(kReservedChannels, MIX_CHANNELS));
    Mix_ReserveChannels(kReservedChannels);
    g_engine = this;
    Mix_ChannelFinished(&SdlAudioEngine::OnChannelFinished);
    Mix_HookMusicFinished(&SdlAudioEngine::OnMusicFinished);
}

bool SdlAudioEngine::TryOpen() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kChannels, kChunkFrames) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    m_driver = driver ? driver : "";
    m_open = true;
    return true;
}

SdlAudioEngine::~SdlAudioEngine() {
    if (!m_open)
        return;
    // Both setters take the mixer lock, so once they return no callback is running or can start.
    Mix_ChannelFinished(nullptr);
    Mix_HookMusicFinished(nullptr);
    g_engine = nullptr;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudioEngine::LoadChunk(const std::string& path) {
    // Opening a named pipe or a device would wait for a writer, on the UI thread.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return nullptr;
    return LoadAndClose(SDL_RWFromFile(path.c_str(), "rb"));
}

Mix_Chunk* SdlAudioEngine::LoadChunk(const void* bytes, std::size_t size) {
    return LoadAndClose(SDL_RWFromConstMem(bytes, static_cast<int>(size)));
}

void SdlAudioEngine::SetFinishedHandler(int stream, const void* owner,
                                        std::function<void()> handler) {
    if (stream >= 0 && stream <= kMusicStream)
        m_handlers[stream] = {owner, std::move(handler)};
}

void SdlAudioEngine::ClearFinishedHandler(int stream, const void* owner) {
    if (stream >= 0 && stream <= kMusicStream && m_handlers[stream].owner == owner)
        m_handlers[stream] = {};
}

bool SdlAudioEngine::OwnsStream(int stream, const void* owner) const {
    return stream >= 0 && stream <= kMusicStream && m_handlers[stream].owner == owner;
}

// Audio thread (or the caller of a halt): post only, and touch nothing but the context object.
void SdlAudioEngine::PostFinished(int stream) {
    SdlAudioEngine* engine = g_engine.load();
    if (!engine || stream < 0 || stream > kMusicStream)
        return;
    QMetaObject::invokeMethod(
        &engine->m_context,
        [engine, stream] {
            // A copy: the handler may clear itself (a backend destroyed by its listener).
            if (auto run = engine->m_handlers[stream].run)
                run();
        },
        Qt::QueuedConnection);
}

void SdlAudioEngine::OnChannelFinished(int channel) {
    if (channel < kReservedChannels)
        PostFinished(channel);
}

void SdlAudioEngine::OnMusicFinished() {
    PostFinished(kMusicStream);
}

}  // namespace kestrune::platform
