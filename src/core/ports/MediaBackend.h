#pragma once

#include <memory>
#include <string>

#include "base/ErrorNumbers.h"

namespace kestrune {

// Play states a media backend reports, numbered as the classic media player component numbers
// them; the player logic relies on these two only.
enum class MediaPlayState : int {
    Stopped = 1,  // playback came to its end
    Ready = 10,   // media is loaded and waiting to be played
};

// What a media backend reports back, always on the one UI thread and never from inside a call
// the owner made on the backend (Stop in particular reports nothing).
class MediaBackendListener {
public:
    virtual ~MediaBackendListener() = default;
    virtual void OnPlayStateChange(MediaPlayState state) = 0;
    virtual void OnMediaError() = 0;
};

// One media stream: a file or address is loaded, played, paused, stopped and rewound. Volume is
// 0 to 100.
class MediaBackend {
public:
    virtual ~MediaBackend() = default;

    virtual void SetListener(MediaBackendListener* listener) = 0;

    virtual std::string URL() const = 0;
    // Only records the address; loading happens when Play needs it.
    virtual void SetURL(const std::string& url) = 0;
    virtual void SetVolume(int volume) = 0;
    // Starts or resumes playback. Throws kestrune::Error when the media cannot be loaded or
    // played (kMediaFileNotFound, kMediaCannotPlay).
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    // The next Play starts from the beginning.
    virtual void SetPositionZero() = 0;
};

// Error numbers a backend raises from Play. 53 is the classic "File not found" run-time error
// scripts already know; the other is one of the system's own.
inline constexpr int kMediaFileNotFound = errors::kFileNotFound;
inline constexpr int kMediaCannotPlay = static_cast<int>(0x80040000u + 200);

// Which of the media service's players a backend is for: a platform that has only one full
// media stream (SDL_mixer's music) gives it to the music player and serves the other otherwise.
enum class MediaRole { Music, Sound };

class MediaBackendProvider {
public:
    virtual ~MediaBackendProvider() = default;
    virtual std::unique_ptr<MediaBackend> CreateMediaBackend(MediaRole role) = 0;
};

}  // namespace kestrune
