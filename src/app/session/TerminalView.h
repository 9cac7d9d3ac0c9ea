#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/terminal/FontMetrics.h"
#include "core/terminal/Screen.h"
#include "core/terminal/SplitScroll.h"
#include "core/terminal/TerminalObserver.h"

class QMenu;
class QScrollBar;

namespace kestrune {

class ScrollbackSearch;
class Terminal;
class TerminalText;

// Paints a Terminal model and forwards mouse and key input to it. The model decides what the
// screen holds, what is selected and where the cursor is; this widget draws cells in runs of
// equal colours, the selection with complemented palette indexes, and the blinking cursor.
// Repaints are coalesced: however many chunks arrive in one event-loop turn, one paint follows.
class TerminalView : public QWidget, private TerminalObserver, private FontMeasurer {
    Q_OBJECT

public:
    static constexpr int kBlinkMs = 500;

    explicit TerminalView(Terminal& terminal, QWidget* parent = nullptr);
    ~TerminalView() override;

    Terminal& terminal() { return m_terminal; }
    QScrollBar* scrollBar() const { return m_scroll; }
    const QFont& cellFont() const { return m_font; }
    bool blinkState() const { return m_blink; }
    // Paint passes run since creation; lets tests see that a flood of updates paints once.
    int paintCount() const { return m_paintCount; }

    // Opens a double-clicked web address (the shell's default handler). Errors are ignored.
    std::function<void(const std::string& address)> openAddress;
    // The context menu's Paste: the clipboard's text goes to the command box, never out.
    std::function<void()> paste;
    // A middle click: the primary selection goes to the command box, never out.
    std::function<void()> pastePrimary;

    // Scrolled back, the view shows the split: the upper part where the player scrolled, the
    // newest rows live below.
    const SplitScroll& split() const { return m_split; }
    // Matches to highlight (the find bar's); null for none.
    void setSearch(const ScrollbackSearch* search);
    // Called before a repaint after the screen's text changed, so that a search can follow it.
    std::function<void()> textChanged;

    // The right-click menu for a point of the view: Copy (with a selection), Paste, Select All,
    // and Open Link when a web address is under the point. The caller owns it.
    QMenu* createContextMenu(const QPoint& at);
    // The widget size that shows `columns` x `rows` cells in the current font.
    QSize sizeForCells(int columns, int rows) const;

    // The output as a screen reader reads it, kept up to date as output arrives and told to
    // assistive technology as text events.
    const TerminalText& accessibleText() const { return *m_accessText; }
    // Scrolls the view so that a line of accessibleText is in it.
    void scrollToLine(int line);

    // The Qt font that stands in for a font name of a session file ("Fixedsys" and any family
    // the system lacks become DejaVu Sans Mono, asked for with the monospace style hint).
    static QFont fontFor(const std::string& name, int pointSize, bool bold);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void TerminalChanged(unsigned changes) override { modelChanged(changes); }
    CellSize MeasureFont(const std::string& name, std::int16_t size, bool bold) override;
    void modelChanged(unsigned changes);
    void applyPendingChanges();
    void syncScrollBar();
    void placeScrollBar();
    void paintCells(QPainter& painter);
    // The characters of cells start..end-1 of one style run on view row pixel `y`.
    void paintRunText(QPainter& painter, const ScreenLine& line, const Cell* cells, int start,
                      int end, int y);
    // Whether the cell font has a glyph for `ch`, so it can go out in a run of the font's own.
    bool drawnInRun(char32_t ch) const;
    // Draws an emoji cluster as a picture filling its box, as big as fits without distortion.
    void paintEmoji(QPainter& painter, const QRect& box, const QString& cluster);
    void paintCursor(QPainter& painter);
    QRect cursorRect() const;
    std::optional<CellPosition> cursorShown() const;
    void markMatches(std::int32_t ringLine, std::vector<std::uint8_t>& marks) const;
    void blink();
    void announceText(bool relaidOut);

    Terminal& m_terminal;
    SplitScroll m_split;
    const ScrollbackSearch* m_search = nullptr;
    QScrollBar* m_scroll;
    QTimer m_blinkTimer;
    QFont m_font;
    QFont m_emojiFont;
    // paintEmoji's pictures, by cluster and box width in cells, at this cell size.
    QHash<QPair<QString, int>, QImage> m_emojiPictures;
    int m_ascent = 0;
    mutable std::unordered_map<char32_t, bool> m_inFont;  // drawnInRun's answers for this font
    bool m_blink = false;
    bool m_syncingScroll = false;
    unsigned m_pending = 0;
    bool m_applyQueued = false;
    int m_paintCount = 0;
    std::unique_ptr<TerminalText> m_accessText;
};

}  // namespace kestrune
