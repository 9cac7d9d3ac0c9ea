#include "app/session/TerminalText.h"

#include <QStringList>

#include <algorithm>
#include <utility>

#include "core/terminal/Terminal.h"

namespace kestrune {

TerminalText::TerminalText(const Terminal& terminal) : m_terminal(terminal) {
    readAll();
}

QString TerminalText::rowText(std::int32_t row) const {
    return QString::fromStdString(m_terminal.LiveRowUtf8(row));
}

int TerminalText::lineLength(int line) const {
    const int end =
        line + 1 < lineCount() ? lineStart(line + 1) - 1 : static_cast<int>(m_text.size());
    return end - lineStart(line);
}

int TerminalText::lineAt(int offset) const {
    const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), offset);
    return std::max(0, static_cast<int>(it - m_starts.begin()) - 1);
}

std::int32_t TerminalText::liveRowOfLine(int line) const {
    return static_cast<std::int32_t>(m_firstLine + line - m_scrolled);
}

int TerminalText::lineOfLiveRow(std::int32_t row) const {
    const std::int64_t line = m_scrolled + row - m_firstLine;
    return line >= 0 && line < lineCount() ? static_cast<int>(line) : -1;
}

// Line starts from `from` on (an offset the text is unchanged before).
void TerminalText::index(int from) {
    const int line = from > 0 ? lineAt(from) : 0;
    m_starts.resize(static_cast<std::size_t>(line) + 1);  // an empty list gains the 0 of line 0
    for (int i = m_starts.back(); i < m_text.size(); ++i) {
        if (m_text[i] == u'\n') {
            m_starts.push_back(i + 1);
        }
    }
}

// The first row of the text: the oldest line with text shown since the first refresh, at most a
// ring back. Blank rows before it (a fresh screen, the rows a resize opened above the cursor)
// are left out until something is written there.
void TerminalText::readAll() {
    m_bottom = m_terminal.BottomIndex();
    const std::int32_t oldest = m_terminal.LastRow() - (m_terminal.RingLines() - 1);
    const std::int32_t cursorRow = m_terminal.Cursor().row;
    std::int32_t first = static_cast<std::int32_t>(std::max<std::int64_t>(-m_scrolled, oldest));
    while (first < cursorRow && m_terminal.LiveRowText(first).empty()) {
        ++first;
    }
    m_firstLine = m_scrolled + first;
    QStringList lines;
    for (std::int32_t row = first; row <= cursorRow; ++row) {
        lines.push_back(rowText(row));
    }
    m_text = lines.join(u'\n');
    index();
}

// Text written above the text's first line (a cursor sent home on a fresh screen).
bool TerminalText::textAboveFirstLine() const {
    const std::int32_t firstRow = liveRowOfLine(0);
    for (std::int32_t row = std::max(firstRow - m_terminal.Rows(),
                                     m_terminal.LastRow() - (m_terminal.RingLines() - 1));
         row < firstRow; ++row) {
        if (!m_terminal.LiveRowText(row).empty()) {
            return true;
        }
    }
    return false;
}

std::vector<TerminalText::Edit> TerminalText::refresh(bool relaidOut) {
    const std::int32_t ring = m_terminal.RingLines();
    const std::int32_t moved = ((m_terminal.BottomIndex() - m_bottom) % ring + ring) % ring;
    const std::int64_t oldLiveTop = m_scrolled;  // the number of the line that was live row 0
    if (relaidOut || moved > ring - m_terminal.Rows()) {
        // A re-wrap moves every line (the bottom's move is no scroll); a scroll of nearly the
        // whole ring in one refresh may have gone round it. Either way the text is read anew, as
        // one replacement.
        if (!relaidOut) {
            m_scrolled += moved;
        }
        const QString before = std::exchange(m_text, {});
        readAll();
        if (before == m_text) {
            return {};
        }
        return {{Edit::Kind::Replaced, 0, before, m_text}};
    }
    m_scrolled += moved;
    m_bottom = m_terminal.BottomIndex();
    if (textAboveFirstLine()) {
        const QString before = std::exchange(m_text, {});
        readAll();
        return {{Edit::Kind::Replaced, 0, before, m_text}};
    }

    std::vector<Edit> edits;
    // Lines the ring dropped leave from the start.
    const std::int32_t oldest = m_terminal.LastRow() - (ring - 1);
    const std::int64_t newFirst = std::max(m_firstLine, m_scrolled + oldest);
    const int dropped = static_cast<int>(newFirst - m_firstLine);
    if (dropped > 0) {
        const int cut =
            dropped < lineCount() ? lineStart(dropped) : static_cast<int>(m_text.size());
        edits.push_back({Edit::Kind::Removed, 0, m_text.left(cut), {}});
        m_text.remove(0, cut);
        m_firstLine = newFirst;
        if (dropped < lineCount()) {
            m_starts.erase(m_starts.begin(), m_starts.begin() + dropped);
            for (int& start : m_starts) {
                start -= cut;
            }
        } else {
            index();
        }
    }
    // Lines that were on the live screen at the last refresh may have changed since; older ones
    // are history and stay as they were.
    const int keptLines = static_cast<int>(std::max<std::int64_t>(oldLiveTop - m_firstLine, 0));
    const int tailStart = keptLines >= lineCount() ? static_cast<int>(m_text.size())
                          : keptLines > 0          ? lineStart(keptLines)
                                                   : 0;
    QStringList tail;
    for (std::int32_t row = liveRowOfLine(keptLines); row <= m_terminal.Cursor().row; ++row) {
        tail.push_back(rowText(row));
    }
    QString newTail = tail.join(u'\n');
    if (keptLines > 0 && !tail.isEmpty()) {
        newTail.prepend(u'\n');
    }
    const QString oldTail = m_text.mid(tailStart > 0 ? tailStart - 1 : 0);
    const int base = tailStart > 0 ? tailStart - 1 : 0;
    int same = 0;
    const int shorter = static_cast<int>(std::min(oldTail.size(), newTail.size()));
    while (same < shorter && oldTail[same] == newTail[same]) {
        ++same;
    }
    const QString removed = oldTail.mid(same);
    const QString inserted = newTail.mid(same);
    if (removed.isEmpty() && inserted.isEmpty()) {
        return edits;
    }
    // In place: the text before `base` (most of the scrollback) is neither copied nor re-indexed.
    m_text.truncate(base);
    m_text += newTail;
    index(base);
    const Edit::Kind kind = removed.isEmpty()    ? Edit::Kind::Inserted
                            : inserted.isEmpty() ? Edit::Kind::Removed
                                                 : Edit::Kind::Replaced;
    edits.push_back({kind, base + same, removed, inserted});
    return edits;
}

}  // namespace kestrune
