#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "core/ports/Speech.h"

class QTextToSpeech;

namespace kestrune {

// Speech on Qt TextToSpeech. The engine (a speech-dispatcher connection on Linux) is made on the
// first use, so a program that never speaks never starts the synthesizer.
class QtSpeech : public Speech {
public:
    QtSpeech();
    ~QtSpeech() override;

    void Say(const std::string& utf8) override;
    void Stop() override;
    bool Speaking() const override;

    // -1 (slowest) to 1 (fastest), 0 the synthesizer's own pace.
    void setRate(double rate);
    // A voice by its name, as voiceNames lists them; an empty or unknown name keeps the default.
    void setVoice(const QString& name);
    QStringList voiceNames();

private:
    QTextToSpeech& engine();

    std::unique_ptr<QTextToSpeech> m_engine;
    double m_rate = 0;
    QString m_voice;
};

}  // namespace kestrune
