#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/terminal/Screen.h"

namespace kestrune {

class Clipboard;
class FontMetrics;

// The selection brought into view coordinates for one repaint. `second` may lie one row below the
// last view row, meaning "to the end of the view".
struct ViewSelection {
    CellPosition first;
    CellPosition second;
    bool Contains(std::int32_t viewRow, std::int32_t column) const {
        return first.row <= viewRow && viewRow <= second.row &&
               (viewRow > first.row || column >= first.column) &&
               (viewRow < second.row || column <= second.column);
    }
};

// The mouse selection of the screen's text, copying it, and the double-clicked word. Points are
// (column, ring line), so a selection stays with its text while lines scroll in.
class Selection {
public:
    Selection(Screen& screen, const FontMetrics& font, ChangeSink& changes);

    // Mouse input in pixels relative to the text area's top left corner. MouseMove is for moves
    // with a button held; above or below the text it scrolls one line per call.
    void MouseDown(std::int32_t x, std::int32_t y);
    void MouseMove(std::int32_t x, std::int32_t y);
    void MouseUp(std::int32_t x, std::int32_t y);
    // The word around the cell of the latest mouse event, and that word when it is a web address
    // to open ("http://" or "https://", any case); the caller hands it to the shell unchanged.
    std::string WordAtMouse() const;
    std::optional<std::string> DoubleClick() const;
    // The web address under a point in pixels, as DoubleClick finds it, without moving the
    // selection or the latest mouse cell (a context menu asks before anything is clicked).
    std::optional<std::string> AddressAt(std::int32_t x, std::int32_t y) const;
    // Selects every line of the history and the screen from the first one holding text to the
    // last one holding text; without any text nothing is selected. A mouse up that leaves a
    // selection and SelectAll also make it the primary selection.
    void SelectAll();

    bool HasSelection() const { return !(anchor_ == end_); }
    std::optional<ViewSelection> InView() const;
    // The selected text: lines joined with CR LF, byte-0 cells skipped, trailing spaces removed;
    // a wide character once, combining marks after the character they join.
    std::string Text() const;
    // Empties the clipboard, then places the selected text on it when there is a selection.
    void Copy();
    void SetClipboard(Clipboard* clipboard) { clipboard_ = clipboard; }

    // The screen reused a ring line for new text: a point on it moves to the next line, and a
    // selection entirely on it becomes empty.
    void LineReused(std::int32_t ringLine);
    // Nothing selected any more (the lines under the selection were laid out anew).
    void Clear();

private:
    struct RingPoint {
        std::int32_t column = 0;
        std::int32_t line = 0;
        friend bool operator==(const RingPoint&, const RingPoint&) = default;
    };

    bool Before(const RingPoint& a, const RingPoint& b) const;
    RingPoint CellAt(std::int32_t x, std::int32_t y) const;
    RingPoint PointerToCell(std::int32_t x, std::int32_t y);
    std::string WordAt(RingPoint point) const;
    bool LineHasText(std::int32_t ringLine) const;
    void SetEnd(RingPoint end);
    // The selection, if there is one, becomes the primary selection.
    void OfferPrimary();

    Screen& screen_;
    const FontMetrics& font_;
    ChangeSink& changes_;
    RingPoint anchor_;
    RingPoint end_;
    RingPoint lastMouse_;
    Clipboard* clipboard_ = nullptr;
};

}  // namespace kestrune
