#include "app/session/FindBar.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>

#include "app/session/TerminalView.h"
#include "core/terminal/SplitScroll.h"
#include "core/terminal/Terminal.h"

namespace kestrune {

FindBar::FindBar(TerminalView& view)
    : QFrame(&view),
      m_view(view),
      m_text(new QLineEdit(this)),
      m_regex(new QCheckBox(QStringLiteral("Regular expression"), this)),
      m_case(new QCheckBox(QStringLiteral("Match case"), this)),
      m_count(new QLabel(this)),
      m_close(new QToolButton(this)) {
    setObjectName(QStringLiteral("FindBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    m_text->setObjectName(QStringLiteral("FindText"));
    m_text->setMinimumWidth(180);
    m_count->setObjectName(QStringLiteral("FindCount"));
    // Room for the widest count a full scrollback gives, so "N of N" is never cut at the edge:
    // the bar is sized once, when it opens, before any count is known.
    m_count->setMinimumWidth(
        m_count->fontMetrics().horizontalAdvance(QStringLiteral("0000000 of 0000000")));
    m_close->setText(QStringLiteral("\u2715"));
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->setAutoRaise(true);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 3, 3);
    layout->addWidget(new QLabel(QStringLiteral("Find:"), this));
    layout->addWidget(m_text, 1);
    layout->addWidget(m_regex);
    layout->addWidget(m_case);
    layout->addWidget(m_count);
    layout->addWidget(m_close);

    connect(m_text, &QLineEdit::textChanged, this, &FindBar::requery);
    connect(m_regex, &QCheckBox::toggled, this, &FindBar::requery);
    connect(m_case, &QCheckBox::toggled, this, &FindBar::requery);
    connect(m_close, &QToolButton::clicked, this, &FindBar::close);
    m_text->installEventFilter(this);
    m_view.installEventFilter(this);
    hide();
}

void FindBar::open() {
    const bool wasOpen = isVisible();
    place();
    show();
    raise();
    m_view.setSearch(&m_search);
    m_view.textChanged = [this] { follow(); };
    m_text->setFocus(Qt::ShortcutFocusReason);
    m_text->selectAll();
    if (!wasOpen) {
        requery();
    }
}

void FindBar::close() {
    hide();
    m_view.textChanged = nullptr;
    m_view.setSearch(nullptr);
    if (closed) {
        closed();
    }
}

void FindBar::requery() {
    const auto error = m_search.SetQuery(m_text->text().toStdU32String(), m_regex->isChecked(),
                                         m_case->isChecked());
    m_error = error ? QString::fromStdString(*error) : QString();
    m_search.Update(m_view.terminal());
    // Typing finds the newest match first: where the player has just been reading.
    m_search.Next();
    showCurrent();
}

void FindBar::follow() {
    // New output: the matches follow the ring; the view stays where the player is.
    m_search.Update(m_view.terminal());
    showCount();
}

void FindBar::next() {
    m_search.Next();
    showCurrent();
}

void FindBar::previous() {
    m_search.Previous();
    showCurrent();
}

void FindBar::showCurrent() {
    if (const auto i = m_search.Current()) {
        const SplitScroll& split = m_view.split();
        if (const auto value = split.ScrollValueShowing(m_search.Matches()[*i].line)) {
            m_view.terminal().SetScrollValue(*value);
        }
    }
    showCount();
    m_view.update();
}

void FindBar::showCount() {
    QPalette pal = m_count->palette();
    pal.setColor(QPalette::WindowText,
                 m_error.isEmpty() ? palette().color(QPalette::WindowText) : QColor(200, 0, 0));
    m_count->setPalette(pal);
    m_count->setToolTip(m_error);
    const std::size_t n = m_search.Matches().size();
    if (!m_error.isEmpty()) {
        m_count->setText(QStringLiteral("Bad pattern"));
    } else if (!m_search.HasQuery()) {
        m_count->clear();
    } else if (n == 0) {
        m_count->setText(QStringLiteral("No matches"));
    } else {
        const std::size_t at = m_search.Current() ? *m_search.Current() + 1 : 0;
        m_count->setText(QStringLiteral("%1 of %2").arg(at).arg(n));
    }
}

void FindBar::place() {
    adjustSize();
    const int w = std::min(std::max(sizeHint().width(), 520),
                           m_view.width() - m_view.scrollBar()->sizeHint().width() - 8);
    setGeometry(m_view.width() - m_view.scrollBar()->sizeHint().width() - 8 - w, 2, std::max(w, 0),
                sizeHint().height());
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_view && event->type() == QEvent::Resize && isVisible()) {
        place();
    } else if (watched == m_text && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ShiftModifier) {
                previous();
            } else {
                next();
            }
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace kestrune
