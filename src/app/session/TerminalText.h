#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace kestrune {

class Terminal;

// The terminal's output as one text, the way a screen reader reads it: every line from the
// oldest in the scrollback to the cursor's row, LF between lines. Lines are counted from the
// first one the terminal showed, so when the ring drops its oldest line the text loses its start
// and nothing else moves; a refresh reports what changed as the edits a screen reader hears.
class TerminalText {
public:
    struct Edit {
        enum class Kind { Removed, Inserted, Replaced };
        Kind kind;
        int position;
        QString removed;
        QString inserted;
    };

    explicit TerminalText(const Terminal& terminal);

    // Reads the lines that can have changed since the last refresh. `relaidOut` (a new size, a
    // re-wrap) reads every line anew.
    std::vector<Edit> refresh(bool relaidOut = false);

    const QString& text() const { return m_text; }
    int lineCount() const { return static_cast<int>(m_starts.size()); }
    int lineStart(int line) const { return m_starts[static_cast<std::size_t>(line)]; }
    int lineLength(int line) const;
    // The line an offset is in (the last line for the end of the text).
    int lineAt(int offset) const;
    // The text line of a live-screen row (negative rows are in the scrollback); -1 when the
    // text does not hold it.
    int lineOfLiveRow(std::int32_t row) const;
    // The live-screen row of a text line.
    std::int32_t liveRowOfLine(int line) const;

private:
    void readAll();
    bool textAboveFirstLine() const;
    QString rowText(std::int32_t row) const;
    void index(int from = 0);

    const Terminal& m_terminal;
    QString m_text;
    std::vector<int> m_starts;     // offset of each line
    std::int64_t m_scrolled = 0;   // lines the live screen moved up since the first refresh
    std::int64_t m_firstLine = 0;  // the number of the text's first line (0 = the first shown)
    std::int32_t m_bottom = 0;     // the ring index of the live screen's last row
};

}  // namespace kestrune
