#include "app/dialogs/OptionsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "app/dialogs/DialogServices.h"
#include "app/dialogs/DialogWidgets.h"
#include "app/dialogs/EditTargets.h"
#include "core/terminal/Terminal.h"

namespace kestrune {

namespace {

// Colours in the core are 0x00BBGGRR.
QColor toQColor(std::uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

std::uint32_t fromQColor(const QColor& color) {
    return static_cast<std::uint32_t>(color.red()) |
           (static_cast<std::uint32_t>(color.green()) << 8) |
           (static_cast<std::uint32_t>(color.blue()) << 16);
}

// The font dialog offers sizes 8 to 48.
constexpr int kMinFontSize = 8;
// The colour the echo option offers first: amber, apart from the server's usual colours.
constexpr std::uint32_t kEchoColorOffered = 0x0060D7FF;
constexpr int kMaxFontSize = 48;

}  // namespace

OptionsDialog::OptionsDialog(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Options"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);

    m_tabs = new QTabWidget(this);
    m_tabs->addTab(buildTerminalPage(), QStringLiteral("Terminal"));
    m_tabs->addTab(buildColorsPage(), QStringLiteral("Colors"));
    m_tabs->addTab(buildMiscPage(), QStringLiteral("Misc"));

    m_doneButton = new QPushButton(QStringLiteral("&Done"), this);
    m_doneButton->setMinimumWidth(twips(this, 1215));
    m_doneButton->setDefault(true);
    connect(m_doneButton, &QPushButton::clicked, this, &OptionsDialog::doneClicked);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_doneButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(bottom);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QWidget* OptionsDialog::buildTerminalPage() {
    auto* page = new QWidget;
    m_jumpOnOutput = new QCheckBox(QStringLiteral("Jump to bottom on output"), page);
    m_jumpOnKeyPress = new QCheckBox(QStringLiteral("Jump to bottom on keypress"), page);
    auto* tabLabel = new QLabel(QStringLiteral("Tab &Width:"), page);
    m_tabWidth = new QSlider(Qt::Horizontal, page);
    tabLabel->setBuddy(m_tabWidth);
    m_tabWidth->setRange(0, 16);
    m_tabWidth->setSingleStep(1);
    m_tabWidth->setPageStep(4);
    m_tabWidth->setTickPosition(QSlider::TicksBelow);
    m_tabWidth->setTickInterval(1);
    m_tabWidth->setValue(8);
    m_tabWidth->setMinimumWidth(twips(this, 3000));
    m_tabWidthValue = new QLabel(QStringLiteral("8"), page);
    m_tabWidthValue->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("888")));
    m_changeFontButton = new QPushButton(QStringLiteral("Change &Font"), page);
    connect(m_tabWidth, &QSlider::valueChanged, this,
            [this](int value) { m_tabWidthValue->setText(QString::number(value)); });
    connect(m_changeFontButton, &QPushButton::clicked, this, &OptionsDialog::changeFont);

    auto* jumps = new QHBoxLayout;
    jumps->addWidget(m_jumpOnOutput);
    jumps->addWidget(m_jumpOnKeyPress);
    jumps->addStretch(1);
    auto* tab = new QHBoxLayout;
    tab->addWidget(tabLabel);
    tab->addWidget(m_tabWidth, 1);
    tab->addWidget(m_tabWidthValue);
    auto* font = new QHBoxLayout;
    font->addWidget(m_changeFontButton);
    font->addStretch(1);
    auto* scrollbackLabel = new QLabel(QStringLiteral("&Scrollback lines:"), page);
    m_scrollback = new QSpinBox(page);
    m_scrollback->setRange(Terminal::kRingLines, Terminal::kMaxRingLines);
    m_scrollback->setSingleStep(1024);
    m_scrollback->setValue(Terminal::kRingLines);
    scrollbackLabel->setBuddy(m_scrollback);
    auto* scrollback = new QHBoxLayout;
    scrollback->addWidget(scrollbackLabel);
    scrollback->addWidget(m_scrollback);
    scrollback->addStretch(1);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(jumps);
    layout->addSpacing(twips(this, 240));
    layout->addLayout(tab);
    layout->addSpacing(twips(this, 240));
    layout->addLayout(font);
    layout->addSpacing(twips(this, 240));
    layout->addLayout(scrollback);
    layout->addStretch(1);
    return page;
}

QWidget* OptionsDialog::buildColorsPage() {
    auto* page = new QWidget;
    auto* boxes = new QGridLayout;
    boxes->setSpacing(twips(this, 45));
    for (int i = 0; i < 16; ++i) {
        auto* box = new QPushButton(page);
        box->setFixedSize(twips(this, 975), twips(this, 255));
        box->setFlat(true);
        box->setAutoFillBackground(true);
        box->setFocusPolicy(Qt::TabFocus);
        box->setToolTip(QStringLiteral("Colour %1").arg(i));
        box->setAccessibleName(box->toolTip());  // the box shows a colour, no text
        m_colorBoxes[static_cast<size_t>(i)] = box;
        boxes->addWidget(box, i % 8, i / 8);
        connect(box, &QPushButton::clicked, this, [this, i] { colorBoxClicked(i); });
    }
    m_pickDefaultButton = new QPushButton(QStringLiteral("&Pick default"), page);
    m_recallDefaultsButton = new QPushButton(QStringLiteral("&Recall Defaults"), page);
    connect(m_pickDefaultButton, &QPushButton::clicked, this, [this] {
        m_pickDefault = true;
        setCursor(Qt::CrossCursor);
    });
    connect(m_recallDefaultsButton, &QPushButton::clicked, this, [this] {
        if (!m_options)
            return;
        m_options->ResetColors();
        loadColors();
    });

    m_example = new QLineEdit(QStringLiteral("kill the orc"), page);
    m_example->setReadOnly(true);
    m_example->setAccessibleName(QStringLiteral("Command box example"));
    m_textColorButton = new QPushButton(QStringLiteral("Text"), page);
    m_backColorButton = new QPushButton(QStringLiteral("Back"), page);
    connect(m_textColorButton, &QPushButton::clicked, this, [this] { chooseCmdBoxColor(true); });
    connect(m_backColorButton, &QPushButton::clicked, this, [this] { chooseCmdBoxColor(false); });

    auto* actions = new QVBoxLayout;
    actions->addWidget(m_pickDefaultButton);
    actions->addWidget(m_recallDefaultsButton);
    actions->addStretch(1);
    auto* terminal = new QHBoxLayout;
    terminal->addLayout(boxes);
    terminal->addSpacing(twips(this, 120));
    terminal->addLayout(actions);
    terminal->addStretch(1);
    auto* chat = new QHBoxLayout;
    chat->addWidget(m_example, 1);
    chat->addWidget(m_textColorButton);
    chat->addWidget(m_backColorButton);
    m_echoColorBox = new QCheckBox(QStringLiteral("Echoed commands in their own colour"), page);
    m_echoColorButton = new QPushButton(QStringLiteral("Echo"), page);
    connect(m_echoColorBox, &QCheckBox::toggled, this, [this](bool on) {
        if (m_options)
            m_options->SetEchoColor(on ? std::optional<std::uint32_t>(m_echoColor) : std::nullopt);
        showEchoColor();
    });
    connect(m_echoColorButton, &QPushButton::clicked, this, &OptionsDialog::chooseEchoColor);
    auto* echo = new QHBoxLayout;
    echo->addWidget(m_echoColorBox, 1);
    echo->addWidget(m_echoColorButton);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Terminal colors:"), page));
    layout->addLayout(terminal);
    layout->addWidget(new QLabel(QStringLiteral("Chat window colors:"), page));
    layout->addLayout(chat);
    layout->addLayout(echo);
    layout->addStretch(1);
    return page;
}

QWidget* OptionsDialog::buildMiscPage() {
    auto* page = new QWidget;
    m_speedWalk = new QCheckBox(QStringLiteral("Enable speedwalk letters:"), page);
    m_walkLetters = new QLineEdit(page);
    m_walkLetters->setAccessibleName(QStringLiteral("Speedwalk letters"));
    // Only the player's typing changes the letters, not BindTo filling the box.
    connect(m_walkLetters, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_options)
            m_options->SetWalkLetters(text.toStdString());
    });
    auto* row = new QHBoxLayout;
    row->addWidget(m_speedWalk);
    row->addWidget(m_walkLetters, 1);
    m_encoding = new QComboBox(page);
    for (const text::Encoding encoding : text::kEncodings) {
        m_encoding->addItem(QString::fromLatin1(text::EncodingName(encoding)));
    }
    auto* encodingLabel = new QLabel(QStringLiteral("&Encoding:"), page);
    encodingLabel->setBuddy(m_encoding);
    auto* encodingRow = new QHBoxLayout;
    encodingRow->addWidget(encodingLabel);
    encodingRow->addWidget(m_encoding);
    encodingRow->addStretch(1);
    m_colors16 = new QCheckBox(QStringLiteral("Ask the server for &16 colours only"), page);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(row);
    layout->addLayout(encodingRow);
    layout->addWidget(m_colors16);
    layout->addStretch(1);
    return page;
}

void OptionsDialog::BindTo(Session* session, OptionsEditTarget& options) {
    m_session = session;
    m_options = &options;
    m_pickDefault = false;
    unsetCursor();
    loadColors();
    m_jumpOnKeyPress->setChecked(options.JumpOnKeyPressed());
    m_jumpOnOutput->setChecked(options.JumpOnOutput());
    m_speedWalk->setChecked(options.WalkLettersEnabled());
    m_walkLetters->setText(QString::fromStdString(options.WalkLetters()));
    m_tabWidth->setValue(options.TabWidth());
    m_tabWidthValue->setText(QString::number(m_tabWidth->value()));
    m_encoding->setCurrentIndex(static_cast<int>(options.Encoding()));
    m_colors16->setChecked(options.Colors16());
    m_scrollback->setValue(options.ScrollbackLines());
    showExampleColors();
    {
        const auto echo = options.EchoColor();
        m_echoColor = echo.value_or(kEchoColorOffered);
        const QSignalBlocker quiet(m_echoColorBox);
        m_echoColorBox->setChecked(echo.has_value());
        showEchoColor();
    }
    // The session window that owns the dialog holds the command box whose face the example shows.
    if (const QWidget* commandBox =
            parentWidget() ? parentWidget()->findChild<QWidget*>(QStringLiteral("CommandBox"))
                           : nullptr) {
        QFont face = m_example->font();
        face.setFamily(commandBox->font().family());
        m_example->setFont(face);
    }
}

void OptionsDialog::loadColors() {
    for (int i = 0; i < 16; ++i)
        showBoxColor(i, m_options->Color(i));
}

void OptionsDialog::showBoxColor(int index, std::uint32_t color) {
    QPushButton* box = m_colorBoxes[static_cast<size_t>(index)];
    box->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid "
                                      "palette(dark); }")
                           .arg(toQColor(color).name()));
}

void OptionsDialog::showExampleColors() {
    m_example->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background-color: %2; }")
                                 .arg(toQColor(m_options->CmdBoxForeColor()).name(),
                                      toQColor(m_options->CmdBoxBackColor()).name()));
}

void OptionsDialog::colorBoxClicked(int index) {
    if (!m_options)
        return;
    if (m_pickDefault) {
        m_options->SetDefaultColor(index);
        unsetCursor();
        m_pickDefault = false;
        return;
    }
    const auto chosen = dialogServices().chooseColor(this, toQColor(m_options->Color(index)));
    if (!chosen)
        return;
    m_options->SetColor(index, fromQColor(*chosen));
    showBoxColor(index, m_options->Color(index));
}

void OptionsDialog::changeFont() {
    if (!m_options)
        return;
    QFont initial(QString::fromStdString(m_options->FontName()));
    initial.setPointSize(std::clamp<int>(m_options->FontSize(), kMinFontSize, kMaxFontSize));
    initial.setBold(m_options->FontBold());
    initial.setItalic(false);
    initial.setStyleHint(QFont::Monospace);
    const auto chosen = dialogServices().chooseFont(this, initial);
    if (!chosen)
        return;
    const int size = std::clamp(chosen->pointSize(), kMinFontSize, kMaxFontSize);
    m_options->SetFont(chosen->family().toStdString(), static_cast<std::int16_t>(size),
                       chosen->bold());
}

void OptionsDialog::chooseCmdBoxColor(bool text) {
    if (!m_options)
        return;
    const std::uint32_t current =
        text ? m_options->CmdBoxForeColor() : m_options->CmdBoxBackColor();
    const auto chosen = dialogServices().chooseColor(this, toQColor(current));
    if (!chosen)
        return;
    if (text)
        m_options->SetCmdBoxForeColor(fromQColor(*chosen));
    else
        m_options->SetCmdBoxBackColor(fromQColor(*chosen));
    showExampleColors();
}

void OptionsDialog::showEchoColor() {
    m_echoColorButton->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: black; }")
            .arg(toQColor(m_echoColor).name()));
}

void OptionsDialog::chooseEchoColor() {
    if (!m_options)
        return;
    const auto chosen = dialogServices().chooseColor(this, toQColor(m_echoColor));
    if (!chosen)
        return;
    m_echoColor = fromQColor(*chosen);
    m_options->SetEchoColor(m_echoColor);
    const QSignalBlocker quiet(m_echoColorBox);
    m_echoColorBox->setChecked(true);
    showEchoColor();
}

void OptionsDialog::doneClicked() {
    if (m_options) {
        m_options->SetJumpOnKeyPressed(m_jumpOnKeyPress->isChecked());
        m_options->SetJumpOnOutput(m_jumpOnOutput->isChecked());
        m_options->SetWalkLettersEnabled(m_speedWalk->isChecked());
        m_options->SetTabWidth(m_tabWidth->value());
        m_options->SetEncoding(
            text::kEncodings[static_cast<std::size_t>(std::max(0, m_encoding->currentIndex()))]);
        m_options->SetColors16(m_colors16->isChecked());
        m_options->SetScrollbackLines(m_scrollback->value());
    }
    accept();
}

}  // namespace kestrune
