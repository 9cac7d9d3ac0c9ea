#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "base/ErrorNumbers.h"
#include "core/media/ErrorHandler.h"
#include "core/media/KestruneMediaPlayer.h"
#include "core/ports/MediaBackend.h"
#include "core/ports/ShellServices.h"
#include "core/ports/SoundOutput.h"

namespace kestrune {

// What the program and its scripts (as Application.Media) need from the desktop: short sounds,
// two independent music players, opening documents, running programs and picking a random file.
// Every member is called on the UI thread and returns at once.
class MediaHandler {
public:
    static constexpr const char* kProgramNotFound = "Could not find program.";

    // The command the settings store registers for opening ".krs" files (the editor followed by
    // " %1"), or nothing when none is registered.
    using ScriptOpenerLookup = std::function<std::optional<std::string>()>;

    MediaHandler(SoundOutput& sound, MediaBackendProvider& media, ShellServices& shell,
                 MessageReporter& messages);

    KestruneMediaPlayer& Music();
    KestruneMediaPlayer& Sound();

    void PlayWAV(const std::string& fileName);
    // Plays the built-in clip "KESTRUNE" followed by n: 1 the start-up sound, 2 the refusal
    // sound; any other number plays nothing.
    void Beep(std::int32_t n);

    // Never throws; the outcome stays in LastShellError (kShellOk, kShellNoAssociation, ...).
    void ShellOpen(const std::string& fileName);
    std::int32_t LastShellError() const { return lastShellError_; }
    void SetScriptOpenerLookup(ScriptOpenerLookup lookup) { scriptOpener_ = std::move(lookup); }

    // Starts the program of the command line without a shell; any failure is reported once as
    // "Could not find program.".
    void RunShellCommand(const std::string& commandLine, std::int32_t Mode);

    // A random file matching `pattern` ("folder\*.wav"; "/" works as well as "\"), with the
    // pattern's folder part in front; "" when nothing matches. Throws kestrune::Error when the
    // folder cannot be reached or listed (a missing folder only matches nothing).
    std::string FindRandomFile(const std::string& pattern);

    ErrorHandler& Errors() { return errors_; }
    bool WaveOutputPresent() const { return waveOutputPresent_; }

private:
    bool OpenWithRegisteredScriptEditor(const std::string& file);

    SoundOutput& sound_;
    MediaBackendProvider& media_;
    ShellServices& shell_;
    ErrorHandler errors_;
    const bool waveOutputPresent_;
    std::unique_ptr<KestruneMediaPlayer> music_;
    std::unique_ptr<KestruneMediaPlayer> soundPlayer_;
    std::int32_t lastShellError_ = kShellOk;
    ScriptOpenerLookup scriptOpener_;
    std::mt19937 random_;
};

// FindRandomFile's listing error: the folder cannot be reached or read.
inline constexpr std::int32_t kPathFileAccessError = errors::kPathFileAccess;

}  // namespace kestrune
