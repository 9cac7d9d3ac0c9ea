/*
 * Answers a screen reader's questions about the terminal in offsets into one text. The code keeps
 * no copy of its own: each answer is worked out from the view's TerminalText, which ties offsets
 * to lines and live rows, and from its Terminal, which knows the scroll, cell size and selection.
 * Offsets therefore hold only until the view next refreshes that text. Cells become offsets for
 * the selection and for hit tests, and characterRect goes the opposite way.
 */
#include "app/session/TerminalAccessible.h"

#include <algorithm>

#include "app/session/TerminalText.h"
#include "app/session/TerminalView.h"
#include "core/terminal/Terminal.h"

namespace kestrune {

namespace {

QAccessibleInterface* terminalFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(TerminalView::staticMetaObject.className())) {
        if (auto* view = qobject_cast<TerminalView*>(object)) {
            return new TerminalAccessible(view);
        }
    }
    return nullptr;
}

}  // namespace

TerminalAccessible::TerminalAccessible(TerminalView* view)
    : QAccessibleWidget(view, QAccessible::Terminal) {}

void TerminalAccessible::install() {
    // The static initialiser runs once, so every view's constructor can call this without
    // registering the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(terminalFactory);
        return true;
    }();
    (void)installed;
}

TerminalView* TerminalAccessible::view() const {
    return static_cast<TerminalView*>(widget());
}

void* TerminalAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface) {
        // The cast moves the pointer to the second base class; a plain `this` as void* would point
        // at the wrong subobject.
        return static_cast<QAccessibleTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

QString TerminalAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value) {
        return view()->accessibleText().text();
    }
    return QAccessibleWidget::text(t);
}

// A cell of the view: its view row is a live row once the scroll is added back.
int TerminalAccessible::offsetOfViewCell(int viewRow, int column) const {
    const TerminalText& text = view()->accessibleText();
    const Terminal& vt = view()->terminal();
    // With a scroll value of -10, view row 3 is live row -7, seven lines above the live screen.
    const int line = text.lineOfLiveRow(viewRow + vt.ScrollValue());
    if (line < 0) {
        return -1;
    }
    // Blank cells right of the text count as the line's end, so an offset never spills into the
    // next line.
    return text.lineStart(line) + std::clamp(column, 0, text.lineLength(line));
}

void TerminalAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    const auto shown = view()->terminal().SelectionInView();
    if (selectionIndex != 0 || !shown) {
        return;
    }
    const int start = offsetOfViewCell(shown->first.row, shown->first.column);
    // The last cell is part of the selection but the end offset is exclusive: columns 2 to 4 of a
    // line starting at 50 give 52 and 55.
    const int end = offsetOfViewCell(shown->second.row, shown->second.column + 1);
    if (start >= 0 && end >= start) {
        *startOffset = start;
        *endOffset = end;
    }
}

int TerminalAccessible::selectionCount() const {
    int start = 0;
    int end = 0;
    selection(0, &start, &end);
    return end > start ? 1 : 0;
}

// The selection belongs to the mouse; a screen reader reads it but does not set it.
void TerminalAccessible::addSelection(int, int) {}
void TerminalAccessible::removeSelection(int) {}
void TerminalAccessible::setSelection(int, int, int) {}

int TerminalAccessible::cursorPosition() const {
    // The same position the view sends in its cursor event after an edit.
    return characterCount();
}

void TerminalAccessible::setCursorPosition(int) {}

QString TerminalAccessible::text(int startOffset, int endOffset) const {
    const QString& all = view()->accessibleText().text();
    // The end is settled first because std::clamp below needs its upper bound to be no less than
    // 0. A negative end means the end of the text.
    if (endOffset < 0 || endOffset > all.size()) {
        endOffset = static_cast<int>(all.size());
    }
    startOffset = std::clamp(startOffset, 0, endOffset);
    return all.mid(startOffset, endOffset - startOffset);
}

int TerminalAccessible::characterCount() const {
    return static_cast<int>(view()->accessibleText().text().size());
}

QRect TerminalAccessible::characterRect(int offset) const {
    const TerminalText& text = view()->accessibleText();
    const Terminal& vt = view()->terminal();
    const int line = text.lineAt(offset);
    // The reverse of offsetOfViewCell: live row -7 at scroll value -10 is view row 3.
    const int viewRow = text.liveRowOfLine(line) - vt.ScrollValue();
    if (viewRow < 0 || viewRow > vt.LastRow()) {
        return {};  // scrolled out of the view
    }
    const CellSize cell = vt.CharSize();
    const int column = offset - text.lineStart(line);
    const QPoint topLeft = view()->mapToGlobal(QPoint(column * cell.width, viewRow * cell.height));
    return {topLeft, QSize(cell.width, cell.height)};
}

int TerminalAccessible::offsetAtPoint(const QPoint& point) const {
    const QPoint local = view()->mapFromGlobal(point);
    const CellSize cell = view()->terminal().CharSize();
    // Tested before dividing, since integer division rounds towards zero and would put a point
    // just above or left of the view in row or column 0.
    if (local.x() < 0 || local.y() < 0 || cell.width <= 0 || cell.height <= 0) {
        return -1;
    }
    return offsetOfViewCell(local.y() / cell.height, local.x() / cell.width);
}

void TerminalAccessible::scrollToSubstring(int startIndex, int) {
    view()->scrollToLine(view()->accessibleText().lineAt(startIndex));
}

QString TerminalAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = offset;
    return {};
}

}  // namespace kestrune
