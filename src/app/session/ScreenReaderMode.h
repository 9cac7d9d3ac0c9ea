#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace kestrune {

class Speech;
class QtSpeech;

// The screen-reader choices of the player, kept per user in the settings store.
struct ScreenReaderSettings {
    bool enabled = false;      // View > Screen Reader Mode
    bool speakOutput = false;  // the program itself says new output through the speech port
    int rate = 0;              // -10 (slowest) to 10 (fastest), 0 the synthesizer's pace
    QString voice;             // a voice name of the synthesizer; empty for its default
    int copyLines = 10;        // what "Copy last lines" copies

    bool operator==(const ScreenReaderSettings&) const = default;
};

// The program-wide screen-reader mode: its settings and the speech port every session window
// speaks through. Windows follow `changed`.
class ScreenReaderMode : public QObject {
    Q_OBJECT

public:
    static constexpr int kMaxCopyLines = 1000;

    static ScreenReaderMode& instance();

    const ScreenReaderSettings& settings() const { return m_settings; }
    // Applies the settings and stores them (a store that cannot be written keeps them for this
    // run only).
    void setSettings(const ScreenReaderSettings& settings);
    // Reads them from the store; values missing or of the wrong kind keep their defaults.
    void load();

    // The speech port: Qt TextToSpeech unless a test put another in place (nullptr restores it).
    Speech& speech();
    void setSpeech(Speech* speech);
    // The voices the synthesizer offers (asking starts it).
    QStringList voiceNames();

signals:
    void changed();

private:
    ScreenReaderMode();
    ~ScreenReaderMode() override;
    void applyToSpeech();

    ScreenReaderSettings m_settings;
    std::unique_ptr<QtSpeech> m_qtSpeech;
    Speech* m_speech = nullptr;
};

}  // namespace kestrune
