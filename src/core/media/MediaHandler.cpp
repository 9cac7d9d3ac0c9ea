#include "core/media/MediaHandler.h"

#include <exception>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/Error.h"
#include "base/text/Utf8Text.h"
#include "core/media/BuiltInSounds.h"
#include "core/media/MediaPaths.h"

namespace kestrune {
namespace {

bool HasScriptExtension(const std::string& file) {
    const auto dot = file.find_last_of(".\\/");
    if (dot == std::string::npos || file[dot] != '.')
        return false;
    const std::string extension = file.substr(dot);
    return extension.size() == 4 && WildcardMatch(".krs", extension);
}

}  // namespace

MediaHandler::MediaHandler(SoundOutput& sound, MediaBackendProvider& media, ShellServices& shell,
                           MessageReporter& messages)
    : sound_(sound),
      media_(media),
      shell_(shell),
      errors_(messages),
      waveOutputPresent_(sound.HasWaveDevice()),
      random_(std::random_device{}()) {}

KestruneMediaPlayer& MediaHandler::Music() {
    if (!music_)
        music_ = std::make_unique<KestruneMediaPlayer>(media_.CreateMediaBackend(MediaRole::Music));
    return *music_;
}

KestruneMediaPlayer& MediaHandler::Sound() {
    if (!soundPlayer_) {
        soundPlayer_ =
            std::make_unique<KestruneMediaPlayer>(media_.CreateMediaBackend(MediaRole::Sound));
    }
    return *soundPlayer_;
}

void MediaHandler::PlayWAV(const std::string& fileName) {
    if (waveOutputPresent_)
        sound_.PlayWaveFile(fileName);
}

void MediaHandler::Beep(std::int32_t n) {
    if (!waveOutputPresent_)
        return;
    if (auto wave = FindWaveResource("KESTRUNE" + std::to_string(n)))
        sound_.PlayWaveData(wave);
}

void MediaHandler::ShellOpen(const std::string& fileName) {
    if (HasScriptExtension(fileName) && OpenWithRegisteredScriptEditor(fileName)) {
        lastShellError_ = kShellOk;
        return;
    }
    lastShellError_ = shell_.OpenDocument(fileName);
}

// The registration holds the editor followed by " %1"; the file takes the place of %1 as one
// argument of its own, so nothing in its name can turn into further arguments. When the editor
// cannot be started (a registration carried over from another desktop), or is the desktop's
// opener itself, the desktop's own handler gets its turn.
bool MediaHandler::OpenWithRegisteredScriptEditor(const std::string& file) {
    if (!scriptOpener_)
        return false;
    std::optional<std::string> command;
    try {
        command = scriptOpener_();
    } catch (const std::exception&) {
        return false;  // an unreadable registration: ShellOpen never raises
    }
    if (!command)
        return false;
    std::vector<std::string> parts = SplitCommandLine(*command);
    if (parts.empty() || shell_.IsDocumentOpener(parts.front()))
        return false;
    bool placed = false;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        for (auto at = parts[i].find("%1"); at != std::string::npos;
             at = parts[i].find("%1", at + file.size())) {
            parts[i].replace(at, 2, file);
            placed = true;
        }
    }
    if (!placed)
        parts.push_back(file);
    const std::string program = parts.front();
    parts.erase(parts.begin());
    return shell_.StartProgram(program, parts, static_cast<std::int32_t>(WindowStyle::NormalFocus));
}

void MediaHandler::RunShellCommand(const std::string& commandLine, std::int32_t Mode) {
    std::vector<std::string> parts = SplitCommandLine(commandLine);
    bool started = false;
    if (!parts.empty()) {
        const std::string program = parts.front();
        parts.erase(parts.begin());
        started = shell_.StartProgram(program, parts, Mode);
    }
    if (!started)
        errors_.ReportError(kProgramNotFound);
}

std::string MediaHandler::FindRandomFile(const std::string& pattern) {
    const auto cut = pattern.find_last_of("\\/");
    const std::string folderPart = cut == std::string::npos ? "" : pattern.substr(0, cut + 1);
    std::string namePattern = pattern.substr(folderPart.size());
    if (namePattern.empty())
        namePattern = "*";

    namespace fs = std::filesystem;
    const fs::path folder = folderPart.empty() ? fs::path(".") : fs::path(LocalPath(folderPart));
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        // A folder that is not there holds no match; one that cannot be reached (no access on
        // the way, a link loop) is an error of the listing the caller hears about.
        if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
            throw Error::Standard(kPathFileAccessError, "MediaHandler");
        return "";
    }

    std::vector<std::string> names;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        if (it->is_directory(typeError))
            continue;
        const std::string name = text::ValidUtf8(it->path().filename().string());
        if (WildcardMatch(namePattern, name))
            names.push_back(name);
    }
    if (ec)
        throw Error::Standard(kPathFileAccessError, "MediaHandler");
    if (names.empty())
        return "";

    const double r = std::uniform_real_distribution<double>(0.0, 1.0)(random_);
    auto pick = static_cast<std::size_t>(r * double(names.size()));
    pick = std::min(pick, names.size() - 1);
    return folderPart + names[pick];
}

}  // namespace kestrune
