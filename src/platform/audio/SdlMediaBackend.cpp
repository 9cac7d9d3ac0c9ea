#include "platform/audio/SdlMediaBackend.h"

#include <SDL_mixer.h>

#include <QString>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/Error.h"
#include "core/media/MediaPaths.h"
#include "platform/audio/SdlAudioEngine.h"

namespace kestrune::platform {
namespace {

constexpr int kChannel = SdlAudioEngine::kSoundPlayerChannel;

int MixerVolume(int volume) {
    return std::clamp(volume, 0, 100) * MIX_MAX_VOLUME / 100;
}

}  // namespace

SdlMediaBackend::SdlMediaBackend(std::shared_ptr<SdlAudioEngine> engine, MediaRole role)
    : m_engine(std::move(engine)), m_role(role) {
    m_engine->SetFinishedHandler(Stream(), this, [this] { OnStreamFinished(); });
}

SdlMediaBackend::~SdlMediaBackend() {
    // A newer backend of the same role may have taken the stream over: leave its playback be.
    if (m_engine->OwnsStream(Stream(), this))
        Stop();
    m_engine->ClearFinishedHandler(Stream(), this);
    Unload();
}

void SdlMediaBackend::SetURL(const std::string& url) {
    m_url = url;
}

void SdlMediaBackend::SetVolume(int volume) {
    m_volume = std::clamp(volume, 0, 100);
    if (!m_engine->IsOpen())
        return;
    if (m_role == MediaRole::Music)
        Mix_VolumeMusic(MixerVolume(m_volume));
    else
        Mix_Volume(kChannel, MixerVolume(m_volume));
}

// The classic component takes addresses as well as paths. SDL reads local files only, so a
// "file:" address becomes its path and any other address is media that cannot be played.
std::string SdlMediaBackend::FileOf(const std::string& url) {
    const QUrl address(QString::fromStdString(url));
    if (address.isLocalFile())
        return address.toLocalFile().toStdString();
    if (address.scheme().size() > 1)  // one letter is a Windows drive
        throw Error(kMediaCannotPlay, "Cannot play " + url + ": only local files can be played");
    return LocalPath(url);
}

void SdlMediaBackend::Load() {
    Unload();
    const std::string path = FileOf(m_url);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        throw Error(kMediaFileNotFound, "File not found: " + m_url);
    if (m_role == MediaRole::Music)
        m_music = Mix_LoadMUS(path.c_str());
    else
        m_chunk = SdlAudioEngine::LoadChunk(path);
    if (!m_music && !m_chunk)
        throw Error(kMediaCannotPlay, "Cannot play " + m_url + ": " + Mix_GetError());
    m_loadedUrl = m_url;
}

void SdlMediaBackend::Unload() {
    // Freeing halts the stream if it still plays; the state says Idle first so that the
    // finished notice this may post is not taken for the end of playback.
    if (m_music)
        Mix_FreeMusic(m_music);
    if (m_chunk)
        Mix_FreeChunk(m_chunk);
    m_music = nullptr;
    m_chunk = nullptr;
    m_loadedUrl.clear();
}

void SdlMediaBackend::StartFromBeginning() {
    const bool started = m_role == MediaRole::Music
                             ? Mix_PlayMusic(m_music, 1) == 0
                             : Mix_PlayChannel(kChannel, m_chunk, 0) == kChannel;
    if (!started)
        throw Error(kMediaCannotPlay, "Cannot play " + m_url + ": " + Mix_GetError());
    SetVolume(m_volume);
}

void SdlMediaBackend::Play() {
    // Without any driver there is nothing to play into: the request simply stays silent.
    if (!m_engine->IsOpen() || m_url.empty())
        return;
    if (m_loadedUrl != m_url || (!m_music && !m_chunk)) {
        m_state = State::Idle;
        Load();
    }
    if (m_state == State::Paused && !m_rewind) {
        if (m_role == MediaRole::Music)
            Mix_ResumeMusic();
        else
            Mix_Resume(kChannel);
    } else {
        m_state = State::Idle;
        StartFromBeginning();
    }
    m_rewind = false;
    m_state = State::Playing;
}

void SdlMediaBackend::Pause() {
    if (m_state != State::Playing)
        return;
    if (m_role == MediaRole::Music)
        Mix_PauseMusic();
    else
        Mix_Pause(kChannel);
    m_state = State::Paused;
}

void SdlMediaBackend::Stop() {
    const bool active = m_state != State::Idle;
    m_state = State::Idle;
    m_rewind = false;
    if (!active || !m_engine->IsOpen())
        return;
    if (m_role == MediaRole::Music)
        Mix_HaltMusic();
    else
        Mix_HaltChannel(kChannel);
}

void SdlMediaBackend::SetPositionZero() {
    if (m_state == State::Playing) {
        m_state = State::Idle;
        StartFromBeginning();
        m_state = State::Playing;
    } else {
        m_rewind = true;
    }
}

int SdlMediaBackend::Stream() const {
    return m_role == MediaRole::Music ? SdlAudioEngine::kMusicStream : kChannel;
}

bool SdlMediaBackend::StreamBusy() const {
    return m_role == MediaRole::Music ? Mix_PlayingMusic() != 0 : Mix_Playing(kChannel) != 0;
}

// A finished notice is also posted for halts and replacements we made ourselves; only one that
// finds this stream playing by our account and silent by SDL's is the end of playback.
void SdlMediaBackend::OnStreamFinished() {
    if (m_state != State::Playing || StreamBusy())
        return;
    m_state = State::Idle;
    if (m_listener)
        m_listener->OnPlayStateChange(MediaPlayState::Stopped);
}

}  // namespace kestrune::platform
