#pragma once

#include <QDialog>
#include <QList>
#include <QRgb>
#include <QStringList>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace kestrune {

// The About box: the version, the makers' notice and credit lines that scroll upwards through a
// black window, each line in its own hue, starting again from below once they have left.
class AboutDialog : public QDialog {
    Q_OBJECT

public:
    // `credits` separates lines with "|"; by default the build's credit text.
    explicit AboutDialog(QWidget* owner = nullptr, const QString& credits = buildCredits());

    static QString buildCredits();
    // The credit text split into label lines: long lines wrapped at 36/37 characters; an empty
    // entry is a half-height gap.
    static QStringList creditLines(const QString& credits);
    // The colour of the label added when the highest existing label index is n.
    static QRgb creditColor(int n);

    // One step of the scroll timer (public so the scroll can be driven step by step).
    void tick();

    QFrame* clipFrame() const { return m_clip; }
    QWidget* scrollFrame() const { return m_scroll; }
    const QList<QLabel*>& creditLabels() const { return m_labels; }
    QLabel* versionLabel() const { return m_version; }
    QPushButton* okButton() const { return m_ok; }
    QTimer* scrollTimer() const { return m_timer; }
    int labelHeight() const { return m_labelHeight; }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void addCreditLine(const QString& line);

    QFrame* m_clip = nullptr;
    QWidget* m_scroll = nullptr;
    QList<QLabel*> m_labels;
    QLabel* m_version = nullptr;
    QPushButton* m_ok = nullptr;
    QTimer* m_timer = nullptr;
    int m_labelHeight = 20;
    double m_nextTop = 0;
};

}  // namespace kestrune
