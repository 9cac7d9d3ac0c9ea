#pragma once

#include <QDialog>

#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;

namespace kestrune {

class OptionsEditTarget;
class Session;

// The options dialog: terminal colours, default colour, font and tab width, the command box's
// colours, the jump options and the speedwalk letters. Colours, font, default colour and the
// letters change the session at once; the check boxes, the tab width and the scrollback size
// only on "&Done".
class OptionsDialog : public QDialog {
    Q_OBJECT

public:
    explicit OptionsDialog(QWidget* owner = nullptr);

    void BindTo(Session* session, OptionsEditTarget& options);

    bool pickDefaultMode() const { return m_pickDefault; }

    QTabWidget* m_tabs = nullptr;
    // "Terminal"
    QCheckBox* m_jumpOnOutput = nullptr;
    QCheckBox* m_jumpOnKeyPress = nullptr;
    QSlider* m_tabWidth = nullptr;
    QLabel* m_tabWidthValue = nullptr;
    QPushButton* m_changeFontButton = nullptr;
    QSpinBox* m_scrollback = nullptr;
    // "Colors"
    std::array<QPushButton*, 16> m_colorBoxes{};
    QPushButton* m_pickDefaultButton = nullptr;
    QPushButton* m_recallDefaultsButton = nullptr;
    QLineEdit* m_example = nullptr;
    QPushButton* m_textColorButton = nullptr;
    // The echo's own colour: ticking the box gives echoed commands the colour on the button.
    QCheckBox* m_echoColorBox = nullptr;
    QPushButton* m_echoColorButton = nullptr;
    std::uint32_t m_echoColor = 0;
    QPushButton* m_backColorButton = nullptr;
    // "Misc"
    QCheckBox* m_speedWalk = nullptr;
    QLineEdit* m_walkLetters = nullptr;
    QComboBox* m_encoding = nullptr;  // the session encodings by name, in their order
    QCheckBox* m_colors16 = nullptr;

    QPushButton* m_doneButton = nullptr;

private:
    QWidget* buildTerminalPage();
    QWidget* buildColorsPage();
    QWidget* buildMiscPage();
    void loadColors();
    void showBoxColor(int index, std::uint32_t color);
    void showExampleColors();
    void colorBoxClicked(int index);
    void changeFont();
    void chooseCmdBoxColor(bool text);
    void chooseEchoColor();
    void showEchoColor();
    void doneClicked();

    Session* m_session = nullptr;
    OptionsEditTarget* m_options = nullptr;
    bool m_pickDefault = false;
};

}  // namespace kestrune
