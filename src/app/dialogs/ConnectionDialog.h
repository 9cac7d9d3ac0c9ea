#pragma once

#include <QDialog>

#include <cstdint>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrune {

class Session;

// Edits a session's name, host and port and starts the connection. While the session is
// connecting or connected the button only applies the values to the next connection. Cancel
// leaves the session as it was; the window's close command keeps what was typed.
class ConnectionDialog : public QDialog {
    Q_OBJECT

public:
    explicit ConnectionDialog(QWidget* parent = nullptr);

    void BindTo(Session& session);

    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* hostEdit() const { return m_host; }
    QLineEdit* portEdit() const { return m_port; }
    QCheckBox* tlsBox() const { return m_tls; }
    QComboBox* encodingBox() const { return m_encoding; }
    QLabel* messageLabel() const { return m_message; }
    QPushButton* connectButton() const { return m_button; }
    QPushButton* cancelButton() const { return m_cancel; }

    // A port text as the dialog accepts it: a decimal number with an optional sign and blanks
    // around it, a fraction rounded to the nearest integer (halves to even), within 32 bits.
    static std::optional<std::int32_t> parsePort(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void onButton();
    bool connectionOpen() const;
    void storeValues();

    Session* m_session = nullptr;
    QLineEdit* m_name;
    QLineEdit* m_host;
    QLineEdit* m_port;
    QCheckBox* m_tls;       // the session's tls="yes"
    QComboBox* m_encoding;  // the session encodings by name, in their order
    QLabel* m_message;
    QPushButton* m_button;
    QPushButton* m_cancel;
    bool m_cancelled = false;
};

}  // namespace kestrune
