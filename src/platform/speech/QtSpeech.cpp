#include "platform/speech/QtSpeech.h"

#include <QTextToSpeech>
#include <QVoice>

#include <algorithm>

namespace kestrune {

QtSpeech::QtSpeech() = default;
QtSpeech::~QtSpeech() = default;

QTextToSpeech& QtSpeech::engine() {
    if (!m_engine) {
        m_engine = std::make_unique<QTextToSpeech>();
        m_engine->setRate(m_rate);
        setVoice(m_voice);
    }
    return *m_engine;
}

void QtSpeech::Say(const std::string& utf8) {
    engine().say(QString::fromStdString(utf8));
}

void QtSpeech::Stop() {
    if (m_engine) {
        m_engine->stop();
    }
}

bool QtSpeech::Speaking() const {
    return m_engine && m_engine->state() == QTextToSpeech::Speaking;
}

void QtSpeech::setRate(double rate) {
    m_rate = std::clamp(rate, -1.0, 1.0);
    if (m_engine) {
        m_engine->setRate(m_rate);
    }
}

void QtSpeech::setVoice(const QString& name) {
    m_voice = name;
    if (!m_engine || name.isEmpty()) {
        return;
    }
    for (const QVoice& voice : m_engine->availableVoices()) {
        if (voice.name() == name) {
            m_engine->setVoice(voice);
            return;
        }
    }
}

QStringList QtSpeech::voiceNames() {
    QStringList names;
    for (const QVoice& voice : engine().availableVoices()) {
        names.push_back(voice.name());
    }
    return names;
}

}  // namespace kestrune
