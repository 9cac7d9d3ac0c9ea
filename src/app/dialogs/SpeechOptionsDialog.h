#pragma once

#include <QDialog>
#include <QStringList>

#include "app/session/ScreenReaderMode.h"

class QCheckBox;
class QComboBox;
class QSlider;
class QSpinBox;

namespace kestrune {

// View > Speech Options: screen-reader mode, whether new output is spoken, the speech rate and
// voice, and how many lines "Copy Last Lines" takes.
class SpeechOptionsDialog : public QDialog {
    Q_OBJECT

public:
    SpeechOptionsDialog(const ScreenReaderSettings& settings, const QStringList& voices,
                        QWidget* parent = nullptr);

    ScreenReaderSettings settings() const;

private:
    QCheckBox* m_enabled;
    QCheckBox* m_speakOutput;
    QSlider* m_rate;
    QComboBox* m_voice;
    QSpinBox* m_copyLines;
};

}  // namespace kestrune
