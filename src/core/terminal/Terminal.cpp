/*
 * Runs server bytes and locally written text through separate parsers into one screen, and passes
 * what happens on to the observers. Write, Receive and AddToAnsiBuffer all go through RunWrite,
 * which gathers the change bits raised while parsing and reports them once at the end. Outside a
 * write, Notify reports at once. Font and size changes meet in ApplySize, which resizes the screen
 * before anyone is told.
 */
#include "core/terminal/Terminal.h"

#include <algorithm>

#include "core/telnet/TelnetLayer.h"

namespace kestrune {

Terminal::Terminal() : Terminal(80, 25) {}

Terminal::Terminal(std::int32_t columns, std::int32_t rows, std::int32_t ringLines)
    : screen_(*this, columns, rows, ringLines),
      parser_(screen_),
      localParser_(screen_),
      selection_(screen_, font_, *this) {}

template <typename Event>
void Terminal::Tell(Event&& event) {
    // By index: an observer may add or remove observers while it is told.
    for (std::size_t i = 0; i < observers_.size(); ++i) {
        event(*observers_[i]);
    }
}

void Terminal::AddObserver(TerminalObserver* observer) {
    // Null and duplicates are dropped, so Tell can dereference every entry and no observer hears
    // an event twice.
    if (observer != nullptr &&
        std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
        observers_.push_back(observer);
    }
}

void Terminal::RemoveObserver(TerminalObserver* observer) {
    std::erase(observers_, observer);
}

// ---- The output stream -----------------------------------------------------------------------

template <typename Parse>
std::string Terminal::RunWrite(std::string_view bytes, Parse&& parse) {
    std::string text;
    text.reserve(bytes.size() + 1);  // what a parser's Parse takes room for
    const bool outermost = !writing_;
    writing_ = true;
    parse(text);
    // Even bytes that only begin a sequence count as content; an empty write adds no bit of its
    // own.
    pending_ |= bytes.empty() ? 0u : kContent;
    if (!outermost) {
        return text;
    }
    // The flag and the gathered bits are cleared before the observers are told, so a handler that
    // writes from TerminalChanged starts a new outermost write with its own notification.
    writing_ = false;
    const unsigned changes = pending_;
    pending_ = 0;
    if (changes != 0) {
        Tell([&](TerminalObserver& o) { o.TerminalChanged(changes); });
    }
    return text;
}

std::string Terminal::Write(std::string_view data) {
    return RunWrite(data,
                    [&](std::string& text) { parser_.Parse(data, text, DefaultColor, TabWidth); });
}

std::string Terminal::Receive(std::string_view bytes) {
    if (telnet_ == nullptr) {
        return Write(bytes);
    }
    return RunWrite(bytes, [&](std::string& text) {
        // Each piece of data is on the screen before the reply to the command after it leaves.
        telnet_->Receive(bytes, [&](std::string_view data) {
            // This is the parser Write uses too, so a sequence split by a telnet command carries
            // on in the next piece.
            parser_.Parse(data, text, DefaultColor, TabWidth);
        });
    });
}

std::string Terminal::AddToAnsiBuffer(std::string_view bytes) {
    return RunWrite(bytes, [&](std::string& text) {
        // Each stream keeps its own colour: a script's colour lasts into its next write, and the
        // server's text goes on in the server's.
        const Style serverStyle = screen_.CurrentStyle();
        screen_.SetStyle(localStyle_.value_or(Style::FromAttribute(DefaultColor)));
        std::string_view rest = bytes;
        while (!rest.empty()) {
            const std::string_view data = localTelnet_.NextData(rest);
            // An empty piece means no data is left, even if rest is not empty, and ends the loop.
            if (data.empty()) {
                break;
            }
            localParser_.Parse(data, text, DefaultColor, TabWidth);
        }
        // The local style must be saved before the server's is put back, or the local colour would
        // be lost.
        localStyle_ = screen_.CurrentStyle();
        screen_.SetStyle(serverStyle);
    });
}

void Terminal::Notify(unsigned changes) {
    if (writing_) {
        pending_ |= changes;
        return;
    }
    Tell([&](TerminalObserver& o) { o.TerminalChanged(changes); });
}

void Terminal::LineEnded(std::int32_t ringLine) {
    // Not held back as change bits are: observers hear of the line in the middle of the write that
    // ended it.
    Tell([&](TerminalObserver& o) { o.LineEnded(ringLine); });
}

// ---- Palette and telnet state ----------------------------------------------------------------

void Terminal::SetColor(std::int32_t index, std::uint32_t color) {
    if (palette_.SetColor(index, color)) {
        Notify(kPalette);
    }
}

void Terminal::ResetColors() {
    palette_.Reset();
    Notify(kPalette);
}

bool Terminal::LocalEcho() const {
    return telnet_ == nullptr || telnet_->LocalEcho();
}

// ---- Keyboard --------------------------------------------------------------------------------

void Terminal::PressKey(std::int16_t key) {
    Tell([&](TerminalObserver& o) { o.KeyPressed(key); });
}

bool Terminal::KeyDown(std::int32_t keyCode, std::int32_t shift) {
    constexpr std::int32_t kPause = 19;
    constexpr std::int32_t kCtrl = 2;
    // The mask must match exactly: Ctrl+Shift+Pause arrives as 3 and is left to the caller.
    if (keyCode == kPause && shift == kCtrl) {
        Tell([&](TerminalObserver& o) { o.BreakRequested(); });
        return true;
    }
    return false;
}

// ---- Font and size ---------------------------------------------------------------------------

void Terminal::SetFont(const std::string& name, std::int16_t size, bool bold) {
    // The font comes first because Recompute divides the area by the new cell size.
    font_.SetFont(name, size, bold);
    Notify(kGeometry);
    Recompute();
}

void Terminal::Resize(std::int32_t availableWidth, std::int32_t availableHeight) {
    areaSize_ = CellSize{availableWidth, availableHeight};
    Recompute();
}

void Terminal::SetScreenSize(std::int32_t columns, std::int32_t rows) {
    // Forgetting the pixel area makes a later Recompute keep these columns and rows instead of
    // deriving them from the font.
    areaSize_.reset();
    ApplySize(columns - 1, rows - 1);
}

void Terminal::Recompute() {
    if (!areaSize_) {
        // The size stays the same, yet observers still get ScreenSizeChanged after a font change.
        ApplySize(LastColumn(), LastRow());
        return;
    }
    const CellSize cell = font_.CharSize();
    // 64-bit, so that no pixel size can overflow on the way to the clamp.
    const std::int64_t columns =
        (static_cast<std::int64_t>(areaSize_->width) - kMargin) / cell.width;
    const std::int64_t rows =
        (static_cast<std::int64_t>(areaSize_->height) - kMargin) / cell.height;
    // With cells 8 wide, 804 pixels less the margin give 100 columns, so last column 99. An area
    // smaller than the margin gives -1 or less, which becomes 0 here before SetSize applies the
    // screen's own limits.
    ApplySize(static_cast<std::int32_t>(std::clamp<std::int64_t>(columns - 1, 0, kMaxColumns)),
              static_cast<std::int32_t>(std::clamp<std::int64_t>(rows - 1, 0, kRingLines)));
}

void Terminal::SetRingLines(std::int32_t ringLines) {
    // Comparing the clamped value makes a request above the maximum do nothing when the ring is
    // already that long.
    if (std::clamp(ringLines, kRingLines, kMaxRingLines) != RingLines()) {
        screen_.SetRingLines(ringLines);
        Notify(kContent | kScroll);
    }
}

void Terminal::ApplySize(std::int32_t lastColumn, std::int32_t lastRow) {
    // Observers are given Columns() and Rows() as read back from the screen, so they see the size
    // in force, not the one requested.
    screen_.SetSize(lastColumn, lastRow);
    Tell([&](TerminalObserver& o) { o.ScreenSizeChanged(Columns(), Rows()); });
    Notify(kGeometry | kContent | kScroll);
}

}  // namespace kestrune
