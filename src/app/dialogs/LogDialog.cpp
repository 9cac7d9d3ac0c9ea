#include "app/dialogs/LogDialog.h"

#include <QCheckBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

#include "app/dialogs/DialogServices.h"
#include "core/session/Session.h"
#include "core/session/SessionLog.h"

namespace kestrune {

namespace {

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString LogDialog::defaultPattern() {
    return QStringLiteral("%SessionName%-%Date%.log");
}

LogDialog::LogDialog(Session& session, QWidget* parent)
    : QDialog(parent),
      m_session(session),
      m_file(new QLineEdit(this)),
      m_timestamps(new QCheckBox(QStringLiteral("&Time of day before each line"), this)),
      m_onConnect(new QCheckBox(QStringLiteral("Start logging on &connect, to:"), this)),
      m_pattern(new QLineEdit(this)),
      m_state(new QLabel(this)),
      m_startStop(new QPushButton(this)) {
    setWindowTitle(QStringLiteral("Log"));
    m_file->setObjectName(QStringLiteral("txtLogFile"));
    m_timestamps->setObjectName(QStringLiteral("chkTimestamps"));
    m_onConnect->setObjectName(QStringLiteral("chkLogOnConnect"));
    m_pattern->setObjectName(QStringLiteral("txtLogPattern"));
    m_state->setObjectName(QStringLiteral("lblLogState"));
    m_startStop->setObjectName(QStringLiteral("cmdStartStop"));
    m_state->setWordWrap(true);

    auto* browse = new QPushButton(QStringLiteral("&Browse..."), this);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(browse);

    auto* kind = new QLabel(
        QStringLiteral("A name ending in .html gives an HTML page with the colours; any other "
                       "name gives plain text (UTF-8)."),
        this);
    kind->setWordWrap(true);
    auto* tokens = new QLabel(
        QStringLiteral("In the file names, %SessionName% stands for the session's name, %Date% "
                       "for the day (%1), %Time% for the time (%2), %SessionPath% for the "
                       "session file's folder. A name without a folder goes beside the session "
                       "file, or in your home folder for a session not saved yet.")
            .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
                 QTime::currentTime().toString(QStringLiteral("HH-mm-ss"))),
        this);
    tokens->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    auto* fileLabel = new QLabel(QStringLiteral("Log &file:"), this);
    fileLabel->setBuddy(m_file);
    layout->addWidget(fileLabel);
    layout->addLayout(fileRow);
    layout->addWidget(kind);
    layout->addWidget(m_timestamps);
    layout->addWidget(m_onConnect);
    layout->addWidget(m_pattern);
    layout->addWidget(tokens);
    layout->addWidget(m_state);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_startStop, QDialogButtonBox::ActionRole);
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    layout->addWidget(buttons);
    setMinimumWidth(460);

    const LogSettings& choices = session.LogChoices;
    m_file->setText(session.IsLogging() ? fromUtf8(session.LogFileName())
                                        : fromUtf8(choices.fileName));
    m_timestamps->setChecked(choices.timestamps);
    m_onConnect->setChecked(choices.onConnect);
    m_pattern->setText(choices.pattern.empty() ? defaultPattern() : fromUtf8(choices.pattern));
    m_pattern->setEnabled(choices.onConnect);
    connect(m_onConnect, &QCheckBox::toggled, m_pattern, &QWidget::setEnabled);
    connect(browse, &QPushButton::clicked, this, &LogDialog::browse);
    connect(m_startStop, &QPushButton::clicked, this, &LogDialog::startOrStop);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    showState();
}

void LogDialog::showState() {
    if (m_session.IsLogging()) {
        m_state->setText(QStringLiteral("Logging to %1.").arg(fromUtf8(m_session.LogFileName())));
        m_startStop->setText(QStringLiteral("&Stop Logging"));
    } else {
        m_state->setText(QStringLiteral("Not logging."));
        m_startStop->setText(QStringLiteral("&Start Logging"));
    }
    m_file->setEnabled(!m_session.IsLogging());
}

void LogDialog::browse() {
    const QString name = QFileDialog::getSaveFileName(
        this, QStringLiteral("Log File"), m_file->text(),
        QStringLiteral("Text logs (*.log *.txt);;HTML logs (*.html);;All Files (*)"), nullptr,
        QFileDialog::DontConfirmOverwrite);  // a log goes on at the end of an existing file
    if (!name.isEmpty()) {
        m_file->setText(name);
    }
}

void LogDialog::startOrStop() {
    storeChoices();
    if (m_session.IsLogging()) {
        m_session.StopLog();
    } else {
        const QString name = m_file->text().trimmed();
        if (name.isEmpty()) {
            showMessage(this, QMessageBox::Warning, QStringLiteral("Enter the log file's name."));
            m_file->setFocus();
            return;
        }
        const std::string file = m_session.LogFileFromPattern(name.toStdString());
        if (!m_session.StartLog(file, m_timestamps->isChecked())) {
            // The status line in the session says why; the dialog stays for another name.
            showMessage(this, QMessageBox::Warning,
                        QStringLiteral("The log %1 could not be opened.").arg(fromUtf8(file)));
        }
    }
    showState();
}

// Kept in the session (and so in its file) only when set: an unchecked "on connect" keeps no
// pattern, so a session that never logged writes no <log> element.
void LogDialog::storeChoices() {
    LogSettings choices;
    choices.fileName = m_file->text().trimmed().toStdString();
    choices.timestamps = m_timestamps->isChecked();
    choices.onConnect = m_onConnect->isChecked();
    if (choices.onConnect) {
        choices.pattern = m_pattern->text().trimmed().toStdString();
        if (choices.pattern.empty()) {
            choices.pattern = defaultPattern().toStdString();
        }
    }
    m_session.LogChoices = choices;
}

void LogDialog::done(int result) {
    storeChoices();
    QDialog::done(result);
}

}  // namespace kestrune
