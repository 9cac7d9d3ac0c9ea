#pragma once

#include <cstdint>

namespace kestrune {

// What the owners of a terminal hear from it. The view repaints on TerminalChanged; the session
// takes typed keys, size changes (for NAWS) and the break key to the server. Every member has a
// do-nothing default; a terminal tells each of its observers in the order they were added.
class TerminalObserver {
public:
    // What a change notification covers; several may be or-ed together.
    enum Change : unsigned {
        kContent = 1u << 0,    // cells or the cursor
        kPalette = 1u << 1,    // a colour (entry 0 is also the background)
        kGeometry = 1u << 2,   // font, cell size, number of rows or columns, scroll range
        kScroll = 1u << 3,     // the scroll value
        kSelection = 1u << 4,  // the selection points
    };

    virtual ~TerminalObserver() = default;
    // Once at the end of every call that changed something visible (once per write, not per
    // byte), with the Change bits; views coalesce their repaint on it.
    virtual void TerminalChanged(unsigned /*changes*/) {}
    // A character key pressed while the terminal has the focus.
    virtual void KeyPressed(std::int16_t /*key*/) {}
    // The number of columns and rows was set, whether or not it is new.
    virtual void ScreenSizeChanged(std::int32_t /*columns*/, std::int32_t /*rows*/) {}
    // Ctrl+Pause was pressed: a telnet break for the server.
    virtual void BreakRequested() {}
    // A line feed ended ring line `ringLine` (see Terminal::Line), from inside the write that
    // carried it: the line is complete as shown, together with the lines before it that the
    // terminal wrapped onto it. What a session shows line by line (its log) is taken from here.
    virtual void LineEnded(std::int32_t /*ringLine*/) {}
};

// The parts of a terminal report what they changed (TerminalObserver::Change bits) to the
// terminal, which tells its observers at once, or once at the end of the write in progress.
class ChangeSink {
public:
    virtual void Notify(unsigned changes) = 0;

protected:
    ~ChangeSink() = default;
};

}  // namespace kestrune
