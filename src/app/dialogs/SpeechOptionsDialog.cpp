#include "app/dialogs/SpeechOptionsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kestrune {

SpeechOptionsDialog::SpeechOptionsDialog(const ScreenReaderSettings& settings,
                                         const QStringList& voices, QWidget* parent)
    : QDialog(parent),
      m_enabled(new QCheckBox(QStringLiteral("Screen &reader mode"), this)),
      m_speakOutput(new QCheckBox(QStringLiteral("&Speak new output"), this)),
      m_rate(new QSlider(Qt::Horizontal, this)),
      m_voice(new QComboBox(this)),
      m_copyLines(new QSpinBox(this)) {
    setWindowTitle(QStringLiteral("Speech Options"));
    m_enabled->setChecked(settings.enabled);
    m_enabled->setAccessibleDescription(
        QStringLiteral("Status lines and prompts are spoken at once and the server is told a "
                       "screen reader is in use"));
    m_speakOutput->setChecked(settings.speakOutput);
    m_speakOutput->setAccessibleDescription(
        QStringLiteral("Kestrune says each new line itself, a flood as a count of lines"));
    m_rate->setRange(-10, 10);
    m_rate->setPageStep(5);
    m_rate->setValue(settings.rate);
    m_rate->setAccessibleDescription(QStringLiteral("From -10, slowest, to 10, fastest"));
    m_voice->addItem(QStringLiteral("Default"), QString());
    for (const QString& name : voices) {
        m_voice->addItem(name, name);
    }
    m_voice->setCurrentIndex(std::max(0, m_voice->findData(settings.voice)));
    m_voice->setAccessibleDescription(QStringLiteral("The synthesizer's voice"));
    m_copyLines->setRange(1, ScreenReaderMode::kMaxCopyLines);
    m_copyLines->setValue(settings.copyLines);
    m_copyLines->setAccessibleDescription(
        QStringLiteral("How many of the newest lines Copy Last Lines puts on the clipboard"));

    auto* form = new QFormLayout;
    form->addRow(m_enabled);
    form->addRow(m_speakOutput);
    form->addRow(QStringLiteral("Speech r&ate:"), m_rate);
    form->addRow(QStringLiteral("&Voice:"), m_voice);
    form->addRow(QStringLiteral("&Lines to copy:"), m_copyLines);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

ScreenReaderSettings SpeechOptionsDialog::settings() const {
    ScreenReaderSettings s;
    s.enabled = m_enabled->isChecked();
    s.speakOutput = m_speakOutput->isChecked();
    s.rate = m_rate->value();
    s.voice = m_voice->currentData().toString();
    s.copyLines = m_copyLines->value();
    return s;
}

}  // namespace kestrune
