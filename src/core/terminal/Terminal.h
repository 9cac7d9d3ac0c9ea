#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/telnet/TelnetLayer.h"
#include "core/terminal/AnsiParser.h"
#include "core/terminal/FontMetrics.h"
#include "core/terminal/Palette.h"
#include "core/terminal/Screen.h"
#include "core/terminal/Selection.h"
#include "core/terminal/TerminalObserver.h"

namespace kestrune {

class Clipboard;

// The terminal as its owners and scripts see it; scripts know it as "VT100" (the TypeName the
// object model gives it). It puts together the ANSI parser, the screen with its scrollback, the
// selection, the palette and the font metrics. Plain C++ with no display: a view paints it from
// the accessors below and forwards mouse and key input; its observers learn what changed.
// Single-threaded: every call runs to its end on the caller's thread.
class Terminal : private ScreenListener {
public:
    static constexpr std::int32_t kRingLines = Screen::kRingLines;
    static constexpr std::int32_t kMaxRingLines = Screen::kMaxRingLines;
    static constexpr std::int32_t kMaxColumns = Screen::kMaxColumns;
    static constexpr std::int32_t kMinLastColumn = Screen::kMinLastColumn;
    static constexpr std::int32_t kMaxLastColumn = Screen::kMaxLastColumn;
    static constexpr std::int32_t kMinLastRow = Screen::kMinLastRow;
    static constexpr std::int32_t kMaxLastRow = Screen::kMaxLastRow;
    // The pixels the size computation leaves as margin around the text area.
    static constexpr std::int32_t kMargin = 4;

    static constexpr unsigned kContent = TerminalObserver::kContent;
    static constexpr unsigned kPalette = TerminalObserver::kPalette;
    static constexpr unsigned kGeometry = TerminalObserver::kGeometry;
    static constexpr unsigned kScroll = TerminalObserver::kScroll;
    static constexpr unsigned kSelection = TerminalObserver::kSelection;

    // A blank terminal of 80 x 25, or of the given size (clamped as SetScreenSize clamps), with
    // the cursor at the top left, keeping `ringLines` lines of screen and history (clamped to
    // kRingLines..kMaxRingLines). Creating it raises nothing.
    Terminal();
    Terminal(std::int32_t columns, std::int32_t rows, std::int32_t ringLines = kRingLines);
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    void AddObserver(TerminalObserver* observer);
    void RemoveObserver(TerminalObserver* observer);
    // The view measures fonts; without a measurer a stand-in estimate is used.
    void SetFontMeasurer(FontMeasurer* measurer) { font_.SetMeasurer(measurer); }

    // ---- The output stream -------------------------------------------------------------------

    // Data with the telnet commands already taken out (the session's incoming stream): control
    // characters and escape sequences act on the screen, text is written at the cursor. Bytes
    // of an incomplete sequence wait for the next call. Returns the plain text seen: written
    // bytes, line feeds and tabs, never sequences, CR, backspace or byte 1.
    std::string Write(std::string_view data);
    // The server's bytes with their telnet commands still in them: the attached telnet layer
    // (the session's) carries the commands out, and each piece of data between them is on the
    // screen before the reply to the command after it leaves. Without a layer, every byte is
    // data.
    std::string Receive(std::string_view bytes);
    // What the program and scripts write (status lines, the echo of commands, script output): it
    // has a parser and a colour of its own (starting as the default colour) and leaves the
    // server's as it found them, so a sequence the server left
    // unfinished resumes intact with the server's next bytes, and what is written here is never
    // taken into it. Telnet commands among these bytes are taken out and never answered.
    std::string AddToAnsiBuffer(std::string_view bytes);
    // The telnet layer Receive and LocalEcho use; the caller keeps it alive.
    void SetTelnetLayer(TelnetLayer* telnet) { telnet_ = telnet; }

    std::uint8_t DefaultColor = 7;  // the attribute ESC [ 0 m sets
    std::int32_t TabWidth = 0;      // 0 turns tab expansion off

    // Palette entries 0-15, colours 0x00BBGGRR. Entry 0 is also the background colour. Indexes
    // outside 0-15 read as 0 and are ignored when set.
    std::uint32_t Color(std::int32_t index) const { return palette_.Color(index); }
    void SetColor(std::int32_t index, std::uint32_t color);
    void ResetColors();
    std::uint32_t BackColor() const { return palette_.BackColor(); }

    // The telnet layer's echo state: whether typed commands are shown (true without a layer).
    bool LocalEcho() const;

    // ---- Keyboard ----------------------------------------------------------------------------

    // The view hands over a typed character; observers hear of it as KeyPressed.
    void PressKey(std::int16_t key);
    // The view hands over a key press (virtual-key code, shift mask 1 Shift, 2 Ctrl, 4 Alt).
    // Ctrl+Pause asks the observers for a telnet break. Returns whether the key was used.
    bool KeyDown(std::int32_t keyCode, std::int32_t shift);

    // ---- Font and size -----------------------------------------------------------------------

    // Stores the font as data (an empty name keeps the current name; a size of 0 or below keeps
    // the current size), measures its cell and recomputes the screen size.
    void SetFont(const std::string& name, std::int16_t size, bool bold);
    const std::string& FontName() const { return font_.FontName(); }
    std::int16_t FontSize() const { return font_.FontSize(); }
    bool FontBold() const { return font_.FontBold(); }
    CellSize CharSize() const { return font_.CharSize(); }

    // The text area's size in pixels (the control's size less the scroll bar): recomputes the
    // number of columns and rows, keeps the cursor on its ring line and tells the observers.
    void Resize(std::int32_t availableWidth, std::int32_t availableHeight);
    // Sets the number of columns and rows directly (headless use), clamped to 31..512 and
    // 2..8192, with the same consequences as Resize. Later font changes keep this size.
    void SetScreenSize(std::int32_t columns, std::int32_t rows);
    std::int32_t LastColumn() const { return screen_.LastColumn(); }
    std::int32_t LastRow() const { return screen_.LastRow(); }
    std::int32_t Columns() const { return screen_.Columns(); }
    std::int32_t Rows() const { return screen_.Rows(); }

    // ---- Screen and scrollback ---------------------------------------------------------------

    CellPosition Cursor() const { return screen_.Cursor(); }
    std::uint8_t CurrentAttribute() const { return screen_.Attribute(); }
    const Style& CurrentStyle() const { return screen_.CurrentStyle(); }
    std::optional<CellPosition> CursorInView() const { return screen_.CursorInView(); }

    std::int32_t BottomIndex() const { return screen_.BottomIndex(); }
    std::int32_t LiveLine(std::int32_t row) const { return screen_.LiveLine(row); }
    std::int32_t ViewLine(std::int32_t viewRow) const { return screen_.ViewLine(viewRow); }
    std::int32_t RingLines() const { return screen_.RingLines(); }
    // The scrollback setting: lines of screen and history, kRingLines..kMaxRingLines (clamped).
    // The newest lines stay; the selection is cleared.
    void SetRingLines(std::int32_t ringLines);
    // The first Columns() cells of a ring line are on screen.
    const ScreenLine& Line(std::int32_t ringLine) const { return screen_.Line(ringLine); }
    Cell LiveCell(std::int32_t row, std::int32_t column) const {
        return screen_.LiveCell(row, column);
    }
    std::string LiveRowText(std::int32_t row) const { return screen_.LiveRowText(row); }
    std::string LiveRowUtf8(std::int32_t row) const { return screen_.LiveRowUtf8(row); }
    std::string LiveRowStyles(std::int32_t row) const { return screen_.LiveRowStyles(row); }
    // Counts that let a reader of the ring tell which lines may have changed since it last
    // looked: lines scrolled into the history (each reused the oldest ring line), and layouts
    // anew for a new width (after which no ring line holds what it held).
    std::uint64_t LinesScrolled() const { return linesScrolled_; }
    std::uint64_t Layouts() const { return layouts_; }
    // Bytes the screen's lines take, for measuring.
    std::size_t ScreenMemoryUse() const { return screen_.MemoryUse(); }

    // The scroll bar: value 0 is the live screen, -k the view moved k lines back.
    std::int32_t ScrollValue() const { return screen_.ScrollValue(); }
    std::int32_t ScrollMinimum() const { return screen_.ScrollMinimum(); }
    static constexpr std::int32_t ScrollMaximum() { return 0; }
    std::int32_t ScrollLargeStep() const { return screen_.ScrollLargeStep(); }
    void SetScrollValue(std::int32_t value) { screen_.SetScrollValue(value); }
    void GotoBottom() { screen_.GotoBottom(); }

    // ---- Selection and copy ------------------------------------------------------------------

    void MouseDown(std::int32_t x, std::int32_t y) { selection_.MouseDown(x, y); }
    void MouseMove(std::int32_t x, std::int32_t y) { selection_.MouseMove(x, y); }
    void MouseUp(std::int32_t x, std::int32_t y) { selection_.MouseUp(x, y); }
    std::string WordAtMouse() const { return selection_.WordAtMouse(); }
    std::optional<std::string> DoubleClick() const { return selection_.DoubleClick(); }
    std::optional<std::string> AddressAt(std::int32_t x, std::int32_t y) const {
        return selection_.AddressAt(x, y);
    }
    void SelectAll() { selection_.SelectAll(); }
    bool HasSelection() const { return selection_.HasSelection(); }
    std::optional<ViewSelection> SelectionInView() const { return selection_.InView(); }
    std::string SelectedText() const { return selection_.Text(); }
    void Copy() { selection_.Copy(); }
    void SetClipboard(Clipboard* clipboard) { selection_.SetClipboard(clipboard); }

private:
    // ScreenListener, for the screen and the selection.
    void Notify(unsigned changes) override;
    void LineReused(std::int32_t ringLine) override {
        ++linesScrolled_;
        selection_.LineReused(ringLine);
    }
    void Rewrapped() override {
        ++layouts_;
        selection_.Clear();
    }
    void LineEnded(std::int32_t ringLine) override;

    // Runs one write: the change notification is left to the outermost write, so a handler that
    // writes again from inside (a telnet reply's, say) adds to the one notification.
    template <typename Parse>
    std::string RunWrite(std::string_view bytes, Parse&& parse);
    template <typename Event>
    void Tell(Event&& event);
    void ApplySize(std::int32_t lastColumn, std::int32_t lastRow);
    void Recompute();

    Screen screen_;
    AnsiParser parser_;                // the server's bytes
    AnsiParser localParser_;           // what the program writes itself
    TelnetLayer localTelnet_;          // takes telnet commands out of local text; answers nowhere
    std::optional<Style> localStyle_;  // the local text's style between its writes
    FontMetrics font_;
    Selection selection_;
    Palette palette_;
    TelnetLayer* telnet_ = nullptr;
    std::vector<TerminalObserver*> observers_;
    std::optional<CellSize> areaSize_;  // pixels; unset until the view reports a size

    std::uint64_t linesScrolled_ = 0;
    std::uint64_t layouts_ = 0;
    unsigned pending_ = 0;  // Change bits gathered inside a write
    bool writing_ = false;
};

}  // namespace kestrune
