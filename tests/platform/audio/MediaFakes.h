#pragma once

#include <memory>
#include <string>

#include "core/ports/MediaBackend.h"
#include "core/ports/ShellServices.h"

namespace kestrune::testing {

// The media service needs a shell and a message box; these tests use neither.
struct NoShell : ShellServices, MessageReporter {
    std::int32_t OpenDocument(const std::string&) override { return kShellNoAssociation; }
    bool StartProgram(const std::string&, const std::vector<std::string>&, std::int32_t) override {
        return false;
    }
    void ShowMessage(const std::string&, const std::string&) override {}
};

// Hands every call on to a real backend and counts the plays it is asked to start.
class CountingBackend : public MediaBackend {
public:
    CountingBackend(std::unique_ptr<MediaBackend> real, int& plays)
        : m_real(std::move(real)), m_plays(plays) {}
    void SetListener(MediaBackendListener* listener) override { m_real->SetListener(listener); }
    std::string URL() const override { return m_real->URL(); }
    void SetURL(const std::string& url) override { m_real->SetURL(url); }
    void SetVolume(int volume) override { m_real->SetVolume(volume); }
    void Play() override {
        ++m_plays;
        m_real->Play();
    }
    void Pause() override { m_real->Pause(); }
    void Stop() override { m_real->Stop(); }
    void SetPositionZero() override { m_real->SetPositionZero(); }

private:
    std::unique_ptr<MediaBackend> m_real;
    int& m_plays;
};

struct CountingProvider : MediaBackendProvider {
    explicit CountingProvider(MediaBackendProvider& provider) : real(provider) {}
    std::unique_ptr<MediaBackend> CreateMediaBackend(MediaRole role) override {
        return std::make_unique<CountingBackend>(
            real.CreateMediaBackend(role), role == MediaRole::Music ? musicPlays : soundPlays);
    }
    MediaBackendProvider& real;
    int musicPlays = 0;
    int soundPlays = 0;
};

}  // namespace kestrune::testing
