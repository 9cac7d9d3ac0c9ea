#include "platform/audio/SdlAudio.h"

#include <SDL_mixer.h>

#include "core/media/MediaPaths.h"
#include "platform/audio/SdlAudioEngine.h"
#include "platform/audio/SdlMediaBackend.h"

namespace kestrune::platform {

constexpr int kEffects = SdlAudioEngine::kEffectsChannel;

SdlAudio::SdlAudio() : m_engine(SdlAudioEngine::Acquire()) {}

SdlAudio::~SdlAudio() {
    if (m_effect)
        Mix_FreeChunk(m_effect);
}

bool SdlAudio::HasWaveDevice() const {
    return m_engine->HasRealDevice();
}

std::string SdlAudio::DriverName() const {
    return m_engine->DriverName();
}

bool SdlAudio::IsSoundPlaying() const {
    return m_engine->IsOpen() && Mix_Playing(kEffects) != 0;
}

bool SdlAudio::IsStreamPlaying(MediaRole role) const {
    if (!m_engine->IsOpen())
        return false;
    return role == MediaRole::Music ? Mix_PlayingMusic() != 0
                                    : Mix_Playing(SdlAudioEngine::kSoundPlayerChannel) != 0;
}

void SdlAudio::PlayWaveFile(const std::string& path) {
    if (!m_engine->IsOpen())
        return;
    // A file that is missing or not a sound plays nothing, as the classic call does.
    if (Mix_Chunk* chunk = SdlAudioEngine::LoadChunk(LocalPath(path)))
        PlayEffect(chunk);
}

void SdlAudio::PlayWaveData(std::shared_ptr<const std::string> waveBytes) {
    if (!m_engine->IsOpen() || !waveBytes)
        return;
    // The mixer decodes into a chunk of its own, so the bytes need not outlive this call.
    if (Mix_Chunk* chunk = SdlAudioEngine::LoadChunk(waveBytes->data(), waveBytes->size()))
        PlayEffect(chunk);
}

// A new sound replaces the one still playing, whichever of PlayWAV and Beep started it.
void SdlAudio::PlayEffect(Mix_Chunk* chunk) {
    Mix_HaltChannel(kEffects);
    if (m_effect)
        Mix_FreeChunk(m_effect);
    m_effect = chunk;
    Mix_PlayChannel(kEffects, m_effect, 0);
}

std::unique_ptr<MediaBackend> SdlAudio::CreateMediaBackend(MediaRole role) {
    return std::make_unique<SdlMediaBackend>(m_engine, role);
}

}  // namespace kestrune::platform
