#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/Error.h"
#include "core/ports/MediaBackend.h"

namespace kestrune::testing {

// Records every call the player makes on its component, in order, as one string each.
class RecordingBackend : public MediaBackend {
public:
    explicit RecordingBackend(std::vector<std::string>& log) : m_log(log) {}

    void SetListener(MediaBackendListener* newListener) override { listener = newListener; }
    std::string URL() const override { return m_url; }
    void SetURL(const std::string& url) override {
        m_url = url;
        m_log.push_back("url " + url);
    }
    void SetVolume(int volume) override { m_log.push_back("volume " + std::to_string(volume)); }
    void Play() override {
        m_log.push_back("play");
        if (!failingUrl.empty() && m_url == failingUrl)
            throw Error(kMediaFileNotFound, "File not found", "backend");
    }
    void Pause() override { m_log.push_back("pause"); }
    void Stop() override { m_log.push_back("stop"); }
    void SetPositionZero() override { m_log.push_back("position 0"); }

    // The component's side: playback of the current media came to its end.
    void End() { listener->OnPlayStateChange(MediaPlayState::Stopped); }

    MediaBackendListener* listener = nullptr;
    std::string failingUrl;

private:
    std::vector<std::string>& m_log;
    std::string m_url;
};

class RecordingProvider : public MediaBackendProvider {
public:
    std::unique_ptr<MediaBackend> CreateMediaBackend(MediaRole role) override {
        roles.push_back(role);
        return std::make_unique<RecordingBackend>(log);
    }
    std::vector<std::string> log;
    std::vector<MediaRole> roles;
};

}  // namespace kestrune::testing
