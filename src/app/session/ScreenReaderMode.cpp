#include "app/session/ScreenReaderMode.h"

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "base/Error.h"
#include "core/persistence/SettingsStore.h"
#include "platform/speech/QtSpeech.h"

namespace kestrune {

namespace {

template <typename T>
void readSetting(const char* name, T& into) {
    try {
        const SettingValue v = SettingsStore().GetSetting(HKEY_LOCAL_MACHINE, kSettingsKey, name);
        if constexpr (std::is_same_v<T, QString>) {
            if (const auto* s = std::get_if<std::string>(&v)) {
                into = QString::fromStdString(*s);
            }
        } else if (const auto* n = std::get_if<std::int32_t>(&v)) {
            if constexpr (std::is_same_v<T, bool>) {
                into = *n != 0;
            } else {
                into = *n;
            }
        }
    } catch (const Error&) {
        // Not stored yet (or no store): the default stands.
    }
}

}  // namespace

ScreenReaderMode& ScreenReaderMode::instance() {
    // Never destroyed: the speech engine must not outlive the application object it belongs to.
    static auto* mode = new ScreenReaderMode;
    return *mode;
}

ScreenReaderMode::ScreenReaderMode() : m_qtSpeech(std::make_unique<QtSpeech>()) {}
ScreenReaderMode::~ScreenReaderMode() = default;

void ScreenReaderMode::load() {
    ScreenReaderSettings s;
    readSetting("ScreenReader", s.enabled);
    readSetting("SpeakOutput", s.speakOutput);
    readSetting("SpeechRate", s.rate);
    readSetting("SpeechVoice", s.voice);
    readSetting("CopyLines", s.copyLines);
    s.rate = std::clamp(s.rate, -10, 10);
    s.copyLines = std::clamp(s.copyLines, 1, kMaxCopyLines);
    m_settings = s;
    applyToSpeech();
    emit changed();
}

void ScreenReaderMode::setSettings(const ScreenReaderSettings& settings) {
    m_settings = settings;
    applyToSpeech();
    const std::vector<std::pair<std::string, SettingInput>> values = {
        {"ScreenReader", std::int32_t{settings.enabled ? -1 : 0}},
        {"SpeakOutput", std::int32_t{settings.speakOutput ? -1 : 0}},
        {"SpeechRate", std::int32_t{settings.rate}},
        {"SpeechVoice", settings.voice.toStdString()},
        {"CopyLines", std::int32_t{settings.copyLines}},
    };
    try {
        SettingsStore().SetSettings(HKEY_LOCAL_MACHINE, kSettingsKey, values);
    } catch (const Error&) {
        // No settings key: the choice holds for this run.
    }
    emit changed();
}

Speech& ScreenReaderMode::speech() {
    return m_speech ? *m_speech : *m_qtSpeech;
}

void ScreenReaderMode::setSpeech(Speech* speech) {
    m_speech = speech;
}

QStringList ScreenReaderMode::voiceNames() {
    return m_qtSpeech->voiceNames();
}

void ScreenReaderMode::applyToSpeech() {
    m_qtSpeech->setRate(m_settings.rate / 10.0);
    m_qtSpeech->setVoice(m_settings.voice);
}

}  // namespace kestrune
