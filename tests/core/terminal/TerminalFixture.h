#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/text/Utf.h"
#include "core/telnet/TelnetLayer.h"
#include "core/terminal/Terminal.h"

namespace kestrune::test {

// A font measurer from a function, for fixtures that measure in their own way.
struct FunctionMeasurer : FontMeasurer {
    std::function<CellSize(const std::string&, std::int16_t, bool)> measure;
    CellSize MeasureFont(const std::string& name, std::int16_t size, bool bold) override {
        return measure(name, size, bold);
    }
};

// Records what a terminal tells its observers.
struct RecordingObserver : TerminalObserver {
    std::vector<unsigned> changes;
    std::vector<std::int16_t> keys;
    void TerminalChanged(unsigned what) override { changes.push_back(what); }
    void KeyPressed(std::int16_t key) override { keys.push_back(key); }
};

// A terminal of a given size chained to a telnet layer as the session chains them (size changes
// and the break key reach the layer, its replies are recorded), fed with the server's bytes
// through Receive, telnet commands carried out on the way.
struct TerminalFixture : TerminalObserver, TelnetObserver {
    explicit TerminalFixture(int columns = 80, int rows = 25, int ringLines = Terminal::kRingLines)
        : vt(columns, rows, ringLines) {
        telnet.SetObserver(this);
        telnet.SetWindowSize(vt.Columns(), vt.Rows());
        vt.SetTelnetLayer(&telnet);
        vt.AddObserver(this);
    }
    // Fonts measured from now on by `measure`, as a view would; until then, the estimate.
    void MeasureFontsAs(std::function<CellSize(const std::string&, std::int16_t, bool)> measure) {
        measurer.measure = std::move(measure);
        vt.SetFontMeasurer(&measurer);
    }

    void TelnetSend(std::string_view bytes) override {
        replies.emplace_back(bytes);
        if (onReply) {
            onReply(std::string(bytes));
        }
    }
    void ScreenSizeChanged(std::int32_t columns, std::int32_t rows) override {
        telnet.WindowSizeChanged(columns, rows);
    }
    void BreakRequested() override { telnet.SendBreak(); }

    std::string Feed(const std::string& chunk) {
        std::string returned = vt.Receive(chunk);
        texts.push_back(returned);
        return returned;
    }
    void FeedAll(const std::vector<std::string>& chunks) {
        for (const auto& chunk : chunks) {
            Feed(chunk);
        }
    }

    // A live-screen row as shown, in UTF-8: visible columns, a never-written cell as a space,
    // trailing spaces removed.
    std::string Row(int row) const { return LineText(vt.LiveLine(row)); }
    std::string ViewRow(int viewRow) const { return LineText(vt.ViewLine(viewRow)); }
    std::string LineText(int ringLine) const {
        std::string s;
        const ScreenLine& line = vt.Line(ringLine);
        for (int c = 0; c < vt.Columns(); ++c) {
            const char32_t ch = line.At(c).ch;
            text::AppendUtf8(s, ch == 0 ? U' ' : ch);
        }
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
    // Attributes of the first `count` cells of a live-screen row as hex pairs.
    std::string Attrs(int row, int count) const {
        std::string s;
        char buf[3];
        for (int c = 0; c < count; ++c) {
            std::snprintf(buf, sizeof buf, "%02x", vt.LiveCell(row, c).Attribute());
            s += buf;
        }
        return s;
    }
    std::vector<std::string> Rows(int count) const {
        std::vector<std::string> rows;
        for (int r = 0; r < count; ++r) {
            rows.push_back(Row(r));
        }
        return rows;
    }

    TelnetLayer telnet;
    FunctionMeasurer measurer;
    Terminal vt;
    std::vector<std::string> replies;
    std::vector<std::string> texts;
    std::function<void(const std::string&)> onReply;
};

// Builds a byte string from numbers, for telnet sequences: Bytes({255, 251, 1}).
inline std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) {
        s.push_back(static_cast<char>(v));
    }
    return s;
}

}  // namespace kestrune::test
