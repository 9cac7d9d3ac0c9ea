/*
 * Shows the About box and keeps its credit text scrolling. The constructor builds the widgets, has
 * creditLines cut the text into lines that fit, and lets addCreditLine turn each into a coloured
 * label or a gap on a strip inside the clipping frame. m_nextTop carries the next free height from
 * one call to the next, so the lines must be added in order. The strip then gets its final height,
 * and a timer calls tick, which moves it up one pixel at a time.
 */
#include "app/shell/AboutDialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "app/dialogs/DialogServices.h"
#include "app/shell/VersionCheck.h"

#ifndef KESTRUNE_CREDITS
#define KESTRUNE_CREDITS "Kestrune"
#endif

namespace kestrune {

namespace {

// Lines up to this length stay whole; longer ones break at the last blank within one more.
constexpr qsizetype kCreditWidth = 36;
constexpr qsizetype kWrapWindow = 37;
constexpr int kScrollIntervalMs = 30;
// Twelve steps add up to 1.02, so the hues go round the colour circle in about twelve lines and
// the next round starts 0.02 further on.
constexpr double kHueStep = 0.085;
// The clipping frame is 2055 twips high where a credit label is 300: about 6.85 labels.
constexpr double kClipHeightInLabels = 2055.0 / 300.0;

QFont creditFont() {
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(9.75);
    font.setBold(true);
    return font;
}

}  // namespace

QString AboutDialog::buildCredits() {
    return QString::fromUtf8(KESTRUNE_CREDITS);
}

QStringList AboutDialog::creditLines(const QString& credits) {
    QStringList out;
    for (const QString& line : credits.split(QLatin1Char('|'))) {
        if (line.size() <= kCreditWidth) {
            out << line;
            continue;
        }
        QString rest = line;
        // Each pass removes at least one character, so the loop ends. With 37 or more left, a last
        // blank at index 30 gives k = 31: thirty characters go out, the blank is trimmed off and
        // the rest starts at index 31. With no blank in the window the word is cut after 37
        // characters.
        while (!rest.trimmed().isEmpty()) {
            qsizetype k = rest.size();
            if (rest.size() >= kWrapWindow) {
                const qsizetype blank = rest.left(kWrapWindow).lastIndexOf(QLatin1Char(' '));
                k = blank < 0 ? kWrapWindow : blank + 1;
            }
            out << rest.left(k).trimmed();
            rest = rest.mid(k);
        }
    }
    return out;
}

// For n = 1 the hue is 0.085, so h6 is 0.51, the sector 0 and f 0.51; t becomes 0.657 and the
// colour 255, 168, 77. No channel falls below p, which is 77 after rounding, so the text stays
// bright on black.
QRgb AboutDialog::creditColor(int n) {
    // The textbook HSV to RGB conversion, each channel rounded to the nearest of 0..255.
    const double hue = std::fmod(n * kHueStep, 1.0);
    const double s = 0.7;
    const double v = 1.0;
    const double h6 = hue * 6.0;
    const int sector = static_cast<int>(std::floor(h6)) % 6;
    const double f = h6 - std::floor(h6);
    const double p = v * (1 - s);
    const double q = v * (1 - s * f);
    const double t = v * (1 - s * (1 - f));
    double r = v, g = t, b = p;
    switch (sector) {
        case 0:
            r = v, g = t, b = p;
            break;
        case 1:
            r = q, g = v, b = p;
            break;
        case 2:
            r = p, g = v, b = t;
            break;
        case 3:
            r = p, g = q, b = v;
            break;
        case 4:
            r = t, g = p, b = v;
            break;
        default:
            r = v, g = p, b = q;
            break;
    }
    auto channel = [](double x) { return static_cast<int>(std::lround(x * 255.0)); };
    return qRgb(channel(r), channel(g), channel(b));
}

AboutDialog::AboutDialog(QWidget* owner, const QString& credits) : QDialog(owner) {
    setWindowTitle(QStringLiteral("About Kestrune"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);

    const QFont font = creditFont();
    m_labelHeight = QFontMetrics(font).height() + 4;

    // The background picture: the program's name drawn large over the dialog's own colour.
    auto* title = new QLabel(QStringLiteral("Kestrune"), this);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 2.6);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    // Lets a double click on the big name reach the dialog itself, which opens the site.
    title->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_clip = new QFrame(this);
    m_clip->setFrameShape(QFrame::NoFrame);
    m_clip->setAutoFillBackground(true);
    QPalette black = m_clip->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_clip->setPalette(black);
    m_clip->setFixedHeight(static_cast<int>(std::lround(m_labelHeight * kClipHeightInLabels)));
    m_clip->setMinimumWidth(QFontMetrics(font).averageCharWidth() * 42);

    m_scroll = new QWidget(m_clip);
    m_scroll->setAutoFillBackground(true);
    m_scroll->setPalette(black);

    m_version = new QLabel(QStringLiteral("Version ") + QStringLiteral(KESTRUNE_VERSION), this);
    auto* notice =
        new QLabel(QStringLiteral("Made by the Kestrune developers. Free software."), this);
    notice->setToolTip(
        QStringLiteral("Kestrune comes with no warranty; you may share and change it."));
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(notice);
    texts->addWidget(m_version);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(texts, 1);
    bottom->addWidget(m_ok, 0, Qt::AlignBottom);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addStretch(1);
    layout->addWidget(m_clip);
    layout->addLayout(bottom);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The scrolling frame spans the clipping frame's width less a margin of 120 twips each side.
    const int margin = m_labelHeight * 120 / 300;
    // The strip starts just below the visible part of its parent and scrolls in from there. Its
    // width must be set before the lines are added, because addCreditLine gives it to the labels;
    // the height is put right once the last label is placed.
    m_scroll->move(margin, m_clip->height());
    m_scroll->resize(m_clip->minimumWidth() - 2 * margin, m_labelHeight);

    m_nextTop = 0;
    for (const QString& line : creditLines(credits))
        addCreditLine(line);
    if (!m_labels.isEmpty())
        m_scroll->resize(m_scroll->width(),
                         m_labels.last()->geometry().top() + m_labels.last()->height());

    m_timer = new QTimer(this);
    m_timer->setInterval(kScrollIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &AboutDialog::tick);
    m_timer->start();
}

// The index is taken before the new label is added, so the first two labels share colour 0 and the
// third gets colour 1. A blank line makes no label and only moves m_nextTop down by half a label
// height.
void AboutDialog::addCreditLine(const QString& line) {
    const int n = m_labels.isEmpty() ? 0 : static_cast<int>(m_labels.size()) - 1;
    const QRgb colour = creditColor(n);
    if (line.trimmed().isEmpty()) {
        m_nextTop += m_labelHeight / 2.0;
        return;
    }
    QLabel* label = nullptr;
    if (m_nextTop > 0 || m_labels.isEmpty()) {
        label = new QLabel(m_scroll);
        label->setFont(creditFont());
        label->setAlignment(Qt::AlignCenter);
        m_labels << label;
    } else {
        label = m_labels.first();
    }
    label->setText(line);
    label->setStyleSheet(
        QStringLiteral("color: %1; background: black;").arg(QColor(colour).name(QColor::HexRgb)));
    label->setGeometry(0, static_cast<int>(m_nextTop), m_scroll->width(), m_labelHeight);
    label->show();
    m_nextTop += m_labelHeight;
}

// With a strip 100 high in a frame 137 high, y runs from 137 down to -101. Only then is the
// strip's lower edge above the frame, and the next call puts it back at 137.
void AboutDialog::tick() {
    if (m_scroll->y() + m_scroll->height() >= 0)
        m_scroll->move(m_scroll->x(), m_scroll->y() - 1);
    else
        m_scroll->move(m_scroll->x(), m_clip->height());
}

void AboutDialog::mouseDoubleClickEvent(QMouseEvent* event) {
    // Only the background opens the site; the credits' window passes its clicks up to us.
    if (m_clip->geometry().contains(event->position().toPoint()))
        return;
    dialogServices().shellOpen((projectSiteAddress() + QStringLiteral("/kestrune")).toStdString());
    event->accept();
}

}  // namespace kestrune
