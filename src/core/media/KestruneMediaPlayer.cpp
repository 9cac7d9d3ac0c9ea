#include "core/media/KestruneMediaPlayer.h"

#include <algorithm>
#include <cmath>

#include "base/Error.h"

namespace kestrune {

KestruneMediaPlayer::KestruneMediaPlayer(std::unique_ptr<MediaBackend> backend)
    : backend_(std::move(backend)) {
    backend_->SetListener(this);
}

KestruneMediaPlayer::~KestruneMediaPlayer() {
    backend_->SetListener(nullptr);
    backend_->Stop();
}

void KestruneMediaPlayer::ClearRequest() {
    file_.clear();
    priority_ = 0;
    volume_ = 100;
    loopsLeft_ = 0;
    continue_ = true;
}

void KestruneMediaPlayer::RequestPlay(const std::string& fileName, float Priority, float Volume,
                                      std::int32_t Loopcount, bool Continue) {
    // The decision uses the state from before the request; the loop count of every request, even
    // a refused one, then replaces the remaining plays of whatever is playing.
    const bool wasIdle = loopsLeft_ == 0;
    const bool neitherContinues = !Continue && !continue_;
    loopsLeft_ = Loopcount;

    bool take = false;
    bool start = false;
    if (Priority > priority_) {
        take = true;
        start = wasIdle || (fileName == file_ && neitherContinues);
    } else if (Priority == priority_ && neitherContinues) {
        take = true;
        start = true;
    } else {
        take = wasIdle;
        start = wasIdle;
    }
    if (!take)
        return;

    volume_ = Volume;
    priority_ = Priority;
    file_ = fileName;
    continue_ = Continue;
    if (!start)
        return;

    try {
        Play();
    } catch (const Error& e) {
        backend_->Stop();
        backend_->SetURL("");
        ClearRequest();
        throw Error(e.number, e.description, kErrorSource);
    }
}

void KestruneMediaPlayer::Play() {
    ApplyVolume();
    backend_->Pause();
    if (backend_->URL() != file_)
        backend_->SetURL(file_);
    backend_->SetPositionZero();
    backend_->Play();
}

void KestruneMediaPlayer::StopPlaying() {
    ClearRequest();
    backend_->Stop();
}

void KestruneMediaPlayer::ApplyVolume() {
    double volume = double(volume_) * double(masterVolume_) / 100.0;
    // The component takes 0 to 100; a script asking for more or less (or for NaN) gets an end.
    volume = volume >= 0 ? std::min(volume, 100.0) : 0.0;
    // Round half to even, as the classic platform converts a single to an integer.
    backend_->SetVolume(static_cast<int>(std::nearbyint(volume)));
}

void KestruneMediaPlayer::OnPlayStateChange(MediaPlayState state) {
    switch (state) {
        case MediaPlayState::Ready:
            StopPlaying();
            break;
        case MediaPlayState::Stopped:
            if (loopsLeft_ > 0)
                --loopsLeft_;
            if (loopsLeft_ == 0)
                break;
            // Replaying from an event handler has no script to hand an error to: a file that no
            // longer plays ends the request as a component error would.
            try {
                Play();
            } catch (const Error&) {
                backend_->Stop();
                ClearRequest();
            }
            break;
    }
}

void KestruneMediaPlayer::OnMediaError() {
    ClearRequest();
}

}  // namespace kestrune
