#include "core/media/KestruneMediaPlayer.h"

#include <algorithm>
#include <cmath>

#include "core/Error.h"

namespace kestrune {

KestruneMediaPlayer::KestruneMediaPlayer(std::unique_ptr<MediaBackend> backend)
    : m_backend(std::move(backend)) {
    m_backend->SetListener(this);
}

KestruneMediaPlayer::~KestruneMediaPlayer() {
    m_backend->SetListener(nullptr);
    m_backend->Stop();
}

void KestruneMediaPlayer::ClearRequest() {
    m_file.clear();
    m_priority = 0;
    m_volume = 100;
    m_loopsLeft = 0;
    m_continue = true;
}

void KestruneMediaPlayer::RequestPlay(const std::string& fileName, float Priority, float Volume,
                                      std::int32_t Loopcount, bool Continue) {
    // The decision uses the state from before the request; the loop count of every request, even
    // a refused one, then replaces the remaining plays of whatever is playing.
    const bool wasIdle = m_loopsLeft == 0;
    const bool neitherContinues = !Continue && !m_continue;
    m_loopsLeft = Loopcount;

    bool take = false;
    bool start = false;
    if (Priority > m_priority) {
        take = true;
        start = wasIdle || (fileName == m_file && neitherContinues);
    } else if (Priority == m_priority && neitherContinues) {
        take = true;
        start = true;
    } else {
        take = wasIdle;
        start = wasIdle;
    }
    if (!take)
        return;

    m_volume = Volume;
    m_priority = Priority;
    m_file = fileName;
    m_continue = Continue;
    if (!start)
        return;

    try {
        Play();
    } catch (const Error& e) {
        m_backend->Stop();
        m_backend->SetURL("");
        ClearRequest();
        throw Error(e.number, e.description, kErrorSource);
    }
}

void KestruneMediaPlayer::Play() {
    ApplyVolume();
    m_backend->Pause();
    if (m_backend->URL() != m_file)
        m_backend->SetURL(m_file);
    m_backend->SetPositionZero();
    m_backend->Play();
}

void KestruneMediaPlayer::StopPlaying() {
    ClearRequest();
    m_backend->Stop();
}

void KestruneMediaPlayer::ApplyVolume() {
    double volume = double(m_volume) * double(m_masterVolume) / 100.0;
    // The component takes 0 to 100; a script asking for more or less (or for NaN) gets an end.
    volume = volume >= 0 ? std::min(volume, 100.0) : 0.0;
    // Round half to even, as the classic platform converts a single to an integer.
    m_backend->SetVolume(static_cast<int>(std::nearbyint(volume)));
}

void KestruneMediaPlayer::OnPlayStateChange(MediaPlayState state) {
    switch (state) {
        case MediaPlayState::Ready:
            StopPlaying();
            break;
        case MediaPlayState::Stopped:
            if (m_loopsLeft > 0)
                --m_loopsLeft;
            if (m_loopsLeft == 0)
                break;
            // Replaying from an event handler has no script to hand an error to: a file that no
            // longer plays ends the request as a component error would.
            try {
                Play();
            } catch (const Error&) {
                m_backend->Stop();
                ClearRequest();
            }
            break;
    }
}

void KestruneMediaPlayer::OnMediaError() {
    ClearRequest();
}

}  // namespace kestrune
