#include "app/session/TerminalView.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/dialogs/DialogServices.h"
#include "app/session/Colors.h"
#include "app/session/TerminalAccessible.h"
#include "app/session/TerminalText.h"
#include "app/session/VirtualKeys.h"
#include "core/terminal/ScrollbackSearch.h"
#include "core/terminal/Terminal.h"

namespace kestrune {

namespace {

QString runText(const Cell* cells, int count) {
    std::u32string chars;
    chars.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        chars.push_back(cells[i].ch == 0 ? U' ' : cells[i].ch);
    }
    return QString::fromStdU32String(chars);
}

// Characters shown as pictures: the emoji blocks, and the symbols of 2600-27BF that take two
// cells or come with the emoji variation selector. Qt's own fallback may pick a monochrome font
// for them, so the colour emoji font is asked for by name.
bool isEmoji(char32_t ch, bool wide, std::u32string_view marks) {
    return ch >= 0x1F000 || (ch >= 0x2600 && ch < 0x27C0 && wide) ||
           marks.find(U'\uFE0F') != std::u32string_view::npos;
}

// The pixel size emoji pictures are drawn at before they are scaled down into their cells: above
// the colour font's own bitmap size, so no picture is scaled up twice.
constexpr int kEmojiDrawSize = 128;

// A cell's character with the marks joined to it, drawn as one cluster.
QString clusterText(char32_t ch, std::u32string_view marks) {
    std::u32string chars(1, ch == 0 ? U' ' : ch);
    chars.append(marks);
    return QString::fromStdU32String(chars);
}

QColor rgbColor(std::uint32_t rgb) {
    return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>(rgb & 0xFF));
}

// One style colour on screen. Indexes 0-15 come from the terminal's palette (bold brightens a
// foreground 0-7); a selected cell shows the complement, 15 - i for a palette index as the
// 16-colour model always drew it, the inverted colour beyond.
QColor shownColor(const Terminal& terminal, std::uint32_t color, bool brighten, bool selected) {
    if (!Style::IsTrueColor(color) && color < 16) {
        std::uint32_t index = brighten && color < 8 ? color + 8 : color;
        if (selected) {
            index = 15 - index;
        }
        return colorOf(terminal.Color(static_cast<std::int32_t>(index)));
    }
    std::uint32_t rgb = Style::IsTrueColor(color) ? color & 0xFFFFFFu : XtermColor(color);
    if (selected) {
        rgb ^= 0xFFFFFFu;
    }
    return rgbColor(rgb);
}

struct CellColors {
    QColor fg;
    QColor bg;
};

CellColors colorsOf(const Terminal& terminal, const Style& style, bool selected) {
    CellColors c{shownColor(terminal, style.fg, (style.flags & Style::kBold) != 0, selected),
                 shownColor(terminal, style.bg, false, selected)};
    if ((style.flags & Style::kReverse) != 0) {
        std::swap(c.fg, c.bg);
    }
    if ((style.flags & Style::kFaint) != 0) {
        c.fg = QColor((c.fg.red() + c.bg.red()) / 2, (c.fg.green() + c.bg.green()) / 2,
                      (c.fg.blue() + c.bg.blue()) / 2);
    }
    return c;
}

// The cell font with the style's italic, underline and strike-out; bold stays a colour, as the
// terminal's font has its own bold setting.
QFont styledFont(const QFont& base, std::uint8_t flags) {
    QFont font = base;
    font.setItalic((flags & Style::kItalic) != 0);
    font.setUnderline((flags & Style::kUnderline) != 0);
    font.setStrikeOut((flags & Style::kStrike) != 0);
    return font;
}

}  // namespace

QFont TerminalView::fontFor(const std::string& name, int pointSize, bool bold) {
    static const QString kStandIn = QStringLiteral("DejaVu Sans Mono");
    QString family = QString::fromLatin1(name.c_str());
    if (family.isEmpty() || family.compare(QStringLiteral("Fixedsys"), Qt::CaseInsensitive) == 0 ||
        !QFontDatabase::families().contains(family, Qt::CaseInsensitive)) {
        family = kStandIn;
    }
    QFont font(family, pointSize > 0 ? pointSize : 9, bold ? QFont::Bold : QFont::Normal);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setKerning(false);
    return font;
}

TerminalView::TerminalView(Terminal& terminal, QWidget* parent)
    : QWidget(parent),
      m_terminal(terminal),
      m_split(terminal),
      m_scroll(new QScrollBar(Qt::Vertical, this)) {
    setObjectName(QStringLiteral("Terminal"));
    TerminalAccessible::install();
    setAccessibleName(QStringLiteral("Output"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    m_scroll->setFocusPolicy(Qt::NoFocus);  // the view holds the focus for the bar's keys
    m_scroll->setObjectName(QStringLiteral("VScroll1"));
    m_blinkTimer.setInterval(kBlinkMs);
    connect(&m_blinkTimer, &QTimer::timeout, this, &TerminalView::blink);
    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_syncingScroll) {
            m_terminal.SetScrollValue(value);
        }
    });

    m_accessText = std::make_unique<TerminalText>(m_terminal);
    m_terminal.SetFontMeasurer(this);
    m_terminal.AddObserver(this);
    m_terminal.SetFont(m_terminal.FontName(), m_terminal.FontSize(), m_terminal.FontBold());
    modelChanged(Terminal::kGeometry);
    applyPendingChanges();
}

TerminalView::~TerminalView() {
    m_terminal.RemoveObserver(this);
    m_terminal.SetFontMeasurer(nullptr);
}

CellSize TerminalView::MeasureFont(const std::string& name, std::int16_t size, bool bold) {
    const QFontMetricsF metrics(fontFor(name, size, bold));
    const double width = metrics.horizontalAdvance(QString(100, QLatin1Char('M'))) / 100.0;
    return CellSize{static_cast<std::int32_t>(std::lround(width)),
                    static_cast<std::int32_t>(std::lround(metrics.height()))};
}

void TerminalView::modelChanged(unsigned changes) {
    m_pending |= changes;
    if (!m_applyQueued) {
        m_applyQueued = true;
        QMetaObject::invokeMethod(this, &TerminalView::applyPendingChanges, Qt::QueuedConnection);
    }
}

void TerminalView::applyPendingChanges() {
    m_applyQueued = false;
    const unsigned changes = std::exchange(m_pending, 0u);
    if (changes & Terminal::kGeometry) {
        m_font = fontFor(m_terminal.FontName(), m_terminal.FontSize(), m_terminal.FontBold());
        // The cell width is the glyph advance rounded to whole pixels; spacing the letters by the
        // difference keeps a run's glyphs on the cell grid, so a run never runs into the next
        // run's background.
        const double advance = QFontMetricsF(m_font).horizontalAdvance(QLatin1Char('M'));
        m_font.setLetterSpacing(QFont::AbsoluteSpacing, m_terminal.CharSize().width - advance);
        m_ascent = QFontMetrics(m_font).ascent();
        m_inFont.clear();
        // The colour emoji font's pictures come at fixed sizes and are scaled: one as tall as the
        // text's ascent keeps a picture inside its two cells.
        m_emojiFont = QFont(QStringLiteral("Noto Color Emoji"));
        m_emojiFont.setPixelSize(std::max(1, m_ascent - 1));
        m_emojiPictures.clear();
    }
    if ((changes & (Terminal::kContent | Terminal::kGeometry)) != 0 && textChanged) {
        textChanged();
    }
    syncScrollBar();
    update();
    if (changes & (Terminal::kContent | Terminal::kGeometry)) {
        announceText((changes & Terminal::kGeometry) != 0);
    }
}

// Each edit of the text becomes the event a screen reader speaks from (AT-SPI's text-changed),
// wherever the view is scrolled to: the text is the whole output, not the lines in view.
// The text is kept up to date whether or not a screen reader listens (a refresh reads only the
// live screen and what scrolled off it), so one that starts listening later reads it whole.
void TerminalView::announceText(bool relaidOut) {
    bool edited = false;
    for (const TerminalText::Edit& edit : m_accessText->refresh(relaidOut)) {
        edited = true;
        switch (edit.kind) {
            case TerminalText::Edit::Kind::Inserted: {
                QAccessibleTextInsertEvent event(this, edit.position, edit.inserted);
                QAccessible::updateAccessibility(&event);
                break;
            }
            case TerminalText::Edit::Kind::Removed: {
                QAccessibleTextRemoveEvent event(this, edit.position, edit.removed);
                QAccessible::updateAccessibility(&event);
                break;
            }
            case TerminalText::Edit::Kind::Replaced: {
                QAccessibleTextUpdateEvent event(this, edit.position, edit.removed, edit.inserted);
                QAccessible::updateAccessibility(&event);
                break;
            }
        }
    }
    if (edited) {
        QAccessibleTextCursorEvent event(this, static_cast<int>(m_accessText->text().size()));
        QAccessible::updateAccessibility(&event);
    }
}

void TerminalView::scrollToLine(int line) {
    const TerminalText& text = *m_accessText;
    if (line < 0 || line >= text.lineCount()) {
        return;
    }
    const std::int32_t row = text.liveRowOfLine(line);
    // Value 0 shows the live screen; a line above it needs the view moved back to its row.
    const std::int32_t value =
        std::clamp<std::int32_t>(std::min(row, 0), m_terminal.ScrollMinimum(), 0);
    m_terminal.SetScrollValue(value);
}

void TerminalView::setSearch(const ScrollbackSearch* search) {
    m_search = search;
    update();
}

void TerminalView::syncScrollBar() {
    m_syncingScroll = true;
    m_scroll->setRange(m_terminal.ScrollMinimum(), Terminal::ScrollMaximum());
    m_scroll->setPageStep(m_terminal.ScrollLargeStep());
    m_scroll->setSingleStep(1);
    m_scroll->setValue(m_terminal.ScrollValue());
    m_syncingScroll = false;
}

void TerminalView::placeScrollBar() {
    const int w = m_scroll->sizeHint().width();
    m_scroll->setGeometry(width() - w - Terminal::kMargin, 0, w,
                          std::max(0, height() - Terminal::kMargin));
}

void TerminalView::resizeEvent(QResizeEvent*) {
    placeScrollBar();
    const SplitScroll::Anchor anchor = m_split.Remember();
    m_terminal.Resize(width() - m_scroll->sizeHint().width(), height());
    m_split.Restore(anchor, m_terminal);
}

void TerminalView::paintEvent(QPaintEvent*) {
    ++m_paintCount;
    QPainter painter(this);
    painter.setFont(m_font);
    // Everything not covered by a cell, the strip below the last row included, is palette 0.
    painter.fillRect(rect(), colorOf(m_terminal.Color(0)));
    paintCells(painter);
    paintCursor(painter);
}

void TerminalView::paintCells(QPainter& painter) {
    const CellSize cell = m_terminal.CharSize();
    const auto selection = m_terminal.SelectionInView();
    constexpr std::uint8_t kFontFlags = Style::kItalic | Style::kUnderline | Style::kStrike;
    // One column past the screen when there is one, for the partly visible column at the edge.
    const int lastDrawn = std::min(m_terminal.LastColumn() + 1, Terminal::kMaxColumns - 1);
    std::vector<Cell> cells(static_cast<std::size_t>(lastDrawn) + 1);
    // Per cell: 0 plain, 1 a search match, 2 the current match.
    std::vector<std::uint8_t> marks(cells.size());
    for (int v = 0; v <= m_terminal.LastRow(); ++v) {
        const int y = v * cell.height;
        if (y > height()) {
            break;
        }
        const std::int32_t ringLine = m_split.LineAt(v);
        const ScreenLine& line = m_terminal.Line(ringLine);
        for (int c = 0; c <= lastDrawn; ++c) {
            cells[static_cast<std::size_t>(c)] = line.At(c);
        }
        markMatches(ringLine, marks);
        // The selection lives in the scrolled view's rows, which the lower part does not show.
        const bool lower = m_split.InLowerPart(v);
        auto selected = [&](int c) { return !lower && selection && selection->Contains(v, c); };
        auto markOf = [&](int c) { return marks[static_cast<std::size_t>(c)]; };
        for (int start = 0; start <= lastDrawn;) {
            const Style& style = cells[static_cast<std::size_t>(start)].style;
            const bool isSelected = selected(start);
            const std::uint8_t mark = markOf(start);
            int end = start + 1;
            while (end <= lastDrawn && cells[static_cast<std::size_t>(end)].style == style &&
                   selected(end) == isSelected && markOf(end) == mark) {
                ++end;
            }
            CellColors colors = colorsOf(m_terminal, style, isSelected);
            if (mark != 0) {
                colors = mark == 2 ? CellColors{Qt::black, QColor(255, 140, 0)}
                                   : CellColors{Qt::black, QColor(255, 230, 80)};
            }
            const QRect box(start * cell.width, y, (end - start) * cell.width, cell.height);
            painter.fillRect(box, colors.bg);
            painter.setPen(colors.fg);
            if ((style.flags & kFontFlags) != 0) {
                painter.setFont(styledFont(m_font, style.flags));
            }
            paintRunText(painter, line, cells.data(), start, end, y);
            if ((style.flags & kFontFlags) != 0) {
                painter.setFont(m_font);
            }
            start = end;
        }
    }
    if (m_split.Shown()) {
        // The divider: the top edge of the live part.
        const int y = m_split.UpperRows() * cell.height;
        painter.fillRect(QRect(0, y - 1, m_scroll->x(), 2), QColor(160, 160, 160));
    }
}

void TerminalView::markMatches(std::int32_t ringLine, std::vector<std::uint8_t>& marks) const {
    std::fill(marks.begin(), marks.end(), std::uint8_t{0});
    if (m_search == nullptr) {
        return;
    }
    const auto [from, to] = m_search->MatchesOn(ringLine);
    const auto limit = static_cast<std::int32_t>(marks.size());
    for (std::size_t i = from; i < to; ++i) {
        const ScrollbackSearch::Match& m = m_search->Matches()[i];
        const std::uint8_t mark = m_search->Current() == i ? 2 : 1;
        for (std::int32_t c = m.first; c < std::min(m.end, limit); ++c) {
            marks[static_cast<std::size_t>(c)] = mark;
        }
    }
}

std::optional<CellPosition> TerminalView::cursorShown() const {
    if (!m_split.Shown()) {
        return m_terminal.CursorInView();
    }
    // Split, the cursor is in the live part or not on view.
    const CellPosition cursor = m_terminal.Cursor();
    if (!m_split.InLowerPart(cursor.row) || cursor.column > m_terminal.LastColumn()) {
        return std::nullopt;
    }
    return cursor;
}

bool TerminalView::drawnInRun(char32_t ch) const {
    if (ch < 0x80) {
        return true;
    }
    const auto known = m_inFont.find(ch);
    if (known != m_inFont.end()) {
        return known->second;
    }
    const bool has = QFontMetrics(m_font).inFontUcs4(static_cast<uint>(ch));
    m_inFont.emplace(ch, has);
    return has;
}

void TerminalView::paintRunText(QPainter& painter, const ScreenLine& line, const Cell* cells,
                                int start, int end, int y) {
    const CellSize cell = m_terminal.CharSize();
    // Cells the cell font draws itself go out as runs, spaced onto the grid by the letter
    // spacing. A wide character, one with marks, or one the font lacks (drawn by the font Qt
    // falls back to, whose advance is its own) is drawn alone in its own box of one or two
    // cells, centred there and clipped to it, so that the grid holds whatever the glyph is.
    int runStart = start;
    auto flush = [&](int upTo) {
        if (upTo > runStart) {
            painter.drawText(runStart * cell.width, y + m_ascent,
                             runText(cells + runStart, upTo - runStart));
        }
    };
    for (int c = start; c < end; ++c) {
        const Cell& here = cells[c];
        const bool wide =
            c + 1 < static_cast<int>(Terminal::kMaxColumns) && line.At(c + 1).IsContinuation();
        const std::u32string_view marks = line.MarksAt(c);
        if (!here.IsContinuation() && !wide && marks.empty() && drawnInRun(here.ch)) {
            continue;
        }
        flush(c);
        runStart = c + 1;
        if (here.IsContinuation()) {
            continue;  // drawn with the left half
        }
        const QRect box(c * cell.width, y, (wide ? 2 : 1) * cell.width, cell.height);
        const QString cluster = clusterText(here.ch, marks);
        if (isEmoji(here.ch, wide, marks)) {
            paintEmoji(painter, box, cluster);
            continue;
        }
        painter.save();
        const int advance = painter.fontMetrics().horizontalAdvance(cluster);
        painter.setClipRect(box);
        painter.drawText(box.x() + std::max(0, (box.width() - advance) / 2), y + m_ascent, cluster);
        painter.restore();
    }
    flush(end);
}

void TerminalView::paintEmoji(QPainter& painter, const QRect& box, const QString& cluster) {
    const qreal ratio = devicePixelRatioF();
    const auto key = qMakePair(cluster, box.width() / std::max(1, m_terminal.CharSize().width));
    auto it = m_emojiPictures.find(key);
    if (it == m_emojiPictures.end()) {
        // The colour font's bitmaps come at one size and its glyphs sit in an em box with room
        // around them, so a glyph drawn at the text's size looks small beside CJK. The picture is
        // drawn once, large, cut to the pixels it inks and scaled into the box.
        QFont big = m_emojiFont;
        big.setPixelSize(kEmojiDrawSize);
        const QFontMetrics metrics(big);
        QImage canvas(metrics.horizontalAdvance(cluster) + 2 * kEmojiDrawSize,
                      metrics.height() + kEmojiDrawSize, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        {
            QPainter p(&canvas);
            p.setFont(big);
            p.setPen(painter.pen());
            p.drawText(kEmojiDrawSize, kEmojiDrawSize / 2 + metrics.ascent(), cluster);
        }
        QRect inked;
        for (int y = 0; y < canvas.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
            for (int x = 0; x < canvas.width(); ++x) {
                if (qAlpha(row[x]) != 0) {
                    inked |= QRect(x, y, 1, 1);
                }
            }
        }
        QImage picture;
        if (!inked.isEmpty()) {
            const QSizeF fitted = QSizeF(inked.size()).scaled(box.size(), Qt::KeepAspectRatio);
            picture = canvas.copy(inked).scaled((fitted * ratio).toSize(), Qt::IgnoreAspectRatio,
                                                Qt::SmoothTransformation);
            picture.setDevicePixelRatio(ratio);
        }
        it = m_emojiPictures.insert(key, picture);
    }
    if (it->isNull()) {
        return;  // nothing inked: a blank picture
    }
    // Centred in the cells of its row, so rows of emoji and text keep one grid.
    const QSizeF size = it->deviceIndependentSize();
    const QPoint at(box.x() + qRound((box.width() - size.width()) / 2),
                    box.y() + qRound((box.height() - size.height()) / 2));
    painter.save();
    painter.setClipRect(box);
    painter.drawImage(at, *it);
    painter.restore();
}

QRect TerminalView::cursorRect() const {
    const auto pos = cursorShown();
    if (!pos) {
        return {};
    }
    const CellSize cell = m_terminal.CharSize();
    // On a wide character the cursor covers both of its cells.
    const bool wide = m_terminal.LiveCell(m_terminal.Cursor().row, m_terminal.Cursor().column + 1)
                          .IsContinuation();
    return {pos->column * cell.width, pos->row * cell.height, (wide ? 2 : 1) * cell.width,
            cell.height};
}

void TerminalView::paintCursor(QPainter& painter) {
    const auto pos = cursorShown();
    if (!pos) {
        return;
    }
    const Cell& c = m_terminal.LiveCell(m_terminal.Cursor().row, m_terminal.Cursor().column);
    // The cursor is the cell itself, in its own colours (never the selection's), each colour
    // inverted while the blink is on.
    const std::uint32_t flip = m_blink ? 0xFFFFFFu : 0u;
    const QRect box = cursorRect();
    const CellColors colors = colorsOf(m_terminal, c.style, false);
    auto flipped = [flip](const QColor& color) { return QColor::fromRgb(color.rgb() ^ flip); };
    painter.fillRect(box, flipped(colors.bg));
    painter.setPen(flipped(colors.fg));
    if (c.IsContinuation()) {
        return;  // the right half of a wide character: its glyph is drawn from the left half
    }
    const ScreenLine& line = m_terminal.Line(m_terminal.LiveLine(m_terminal.Cursor().row));
    const std::u32string_view marks = line.MarksAt(m_terminal.Cursor().column);
    const QString cluster = clusterText(c.ch, marks);
    if (isEmoji(c.ch, box.width() > m_terminal.CharSize().width, marks)) {
        paintEmoji(painter, box, cluster);
        return;
    }
    const int advance = painter.fontMetrics().horizontalAdvance(cluster);
    painter.save();
    painter.setClipRect(box);
    painter.drawText(box.x() + std::max(0, (box.width() - advance) / 2), box.y() + m_ascent,
                     cluster);
    painter.restore();
}

void TerminalView::blink() {
    m_blink = !m_blink;
    update(cursorRect());
}

void TerminalView::focusInEvent(QFocusEvent* event) {
    m_blink = true;
    m_blinkTimer.start();
    update(cursorRect());
    QWidget::focusInEvent(event);
}

void TerminalView::focusOutEvent(QFocusEvent* event) {
    m_blinkTimer.stop();
    m_blink = false;
    update(cursorRect());
    QWidget::focusOutEvent(event);
}

void TerminalView::keyPressEvent(QKeyEvent* event) {
    const int vk = virtualKeyOf(*event);
    if (m_terminal.KeyDown(vk, shiftMaskFromQt(event->modifiers()))) {
        return;  // Ctrl+Break
    }
    // The scroll bar's own keys move through the history, as they would on the bar itself.
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Left:
            m_scroll->triggerAction(QAbstractSlider::SliderSingleStepSub);
            return;
        case Qt::Key_Down:
        case Qt::Key_Right:
            m_scroll->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            return;
        case Qt::Key_PageUp:
            m_scroll->triggerAction(QAbstractSlider::SliderPageStepSub);
            return;
        case Qt::Key_PageDown:
            m_scroll->triggerAction(QAbstractSlider::SliderPageStepAdd);
            return;
        case Qt::Key_Home:
            m_scroll->triggerAction(QAbstractSlider::SliderToMinimum);
            return;
        case Qt::Key_End:
            m_scroll->triggerAction(QAbstractSlider::SliderToMaximum);
            return;
        case Qt::Key_Escape:
            if (m_terminal.ScrollValue() < 0) {
                m_terminal.GotoBottom();  // closes the split
                return;
            }
            break;
        default:
            break;
    }
    const std::string bytes = event->text().toStdString();
    if (bytes.empty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The character's UTF-8 a byte at a time; the session sends it once it is whole.
    for (const char b : bytes) {
        m_terminal.PressKey(static_cast<std::int16_t>(static_cast<unsigned char>(b)));
    }
}

// The right button opens the context menu; it must leave the selection as it is, so that the
// menu's Copy copies what was selected.
void TerminalView::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    // The lower part of the split shows the live rows where the whole live view shows them:
    // closing the split there lets the selection and the menu work on what is under the pointer.
    const int cellHeight = std::max(1, m_terminal.CharSize().height);
    if (m_split.Shown() && m_split.InLowerPart(event->position().toPoint().y() / cellHeight)) {
        m_terminal.GotoBottom();
    }
    if (event->button() == Qt::RightButton) {
        return;
    }
    // The middle button pastes the primary selection, as on X11, and selects nothing.
    if (event->button() == Qt::MiddleButton) {
        if (pastePrimary) {
            pastePrimary();
        }
        return;
    }
    const QPoint p = event->position().toPoint();
    m_terminal.MouseDown(p.x(), p.y());
}

void TerminalView::mouseMoveEvent(QMouseEvent* event) {
    if ((event->buttons() & ~(Qt::RightButton | Qt::MiddleButton)) != Qt::NoButton) {
        const QPoint p = event->position().toPoint();
        m_terminal.MouseMove(p.x(), p.y());
    }
}

void TerminalView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) {
        return;
    }
    const QPoint p = event->position().toPoint();
    m_terminal.MouseUp(p.x(), p.y());
}

QMenu* TerminalView::createContextMenu(const QPoint& at) {
    auto* menu = new QMenu(this);
    QAction* copy = menu->addAction(QStringLiteral("Copy"), this, [this] { m_terminal.Copy(); });
    copy->setEnabled(m_terminal.HasSelection());
    menu->addAction(QStringLiteral("Paste"), this, [this] {
        if (paste) {
            paste();
        }
    });
    menu->addAction(QStringLiteral("Select All"), this, [this] { m_terminal.SelectAll(); });
    if (const auto address = m_terminal.AddressAt(at.x(), at.y())) {
        menu->addSeparator();
        menu->addAction(QStringLiteral("Open Link"), this, [this, link = *address] {
            if (openAddress) {
                openAddress(link);
            }
        });
    }
    return menu;
}

void TerminalView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createContextMenu(event->pos());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

QSize TerminalView::sizeForCells(int columns, int rows) const {
    const CellSize cell = m_terminal.CharSize();
    return {columns * cell.width + Terminal::kMargin + m_scroll->sizeHint().width(),
            rows * cell.height + Terminal::kMargin};
}

void TerminalView::mouseDoubleClickEvent(QMouseEvent*) {
    if (const auto address = m_terminal.DoubleClick(); address && openAddress) {
        openAddress(*address);
    }
}

void TerminalView::wheelEvent(QWheelEvent* event) {
    QCoreApplication::sendEvent(m_scroll, event);
}

}  // namespace kestrune
