#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrune {

class Session;

// Session > Log...: starts and stops the session's log and edits the log choices its file
// keeps (the last file, timestamps, logging on connect with a file name pattern). The kind of
// log follows the name: HTML with colours for ".html", plain text otherwise.
class LogDialog : public QDialog {
    Q_OBJECT

public:
    explicit LogDialog(Session& session, QWidget* parent = nullptr);

    QLineEdit* fileEdit() const { return m_file; }
    QCheckBox* timestampsBox() const { return m_timestamps; }
    QCheckBox* onConnectBox() const { return m_onConnect; }
    QLineEdit* patternEdit() const { return m_pattern; }
    QPushButton* startStopButton() const { return m_startStop; }
    QLabel* stateLabel() const { return m_state; }

    static QString defaultPattern();

protected:
    void done(int result) override;

private:
    void browse();
    void startOrStop();
    void storeChoices();
    void showState();

    Session& m_session;
    QLineEdit* m_file;
    QCheckBox* m_timestamps;
    QCheckBox* m_onConnect;
    QLineEdit* m_pattern;
    QLabel* m_state;
    QPushButton* m_startStop;
};

}  // namespace kestrune
