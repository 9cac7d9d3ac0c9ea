// Feeds arbitrary bytes to the telnet layer and the terminal chained as the session chains them
// for its own writes, in chunks whose sizes the input chooses, with size changes, scrolling and
// selection in between, and checks the invariants that the view and the session rely on. The
// input also chooses MCCP2: off, on with the bytes compressed as a server compresses them, or on
// with the bytes themselves taken as the compressed stream (mostly corrupt).
//
//   cmake --preset fuzz && cmake --build --preset fuzz --target kestrune_fuzz_terminal
//   build/fuzz/bin/kestrune_fuzz_terminal -max_total_time=300 -max_len=65536
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/text/Utf.h"
#include "core/telnet/TelnetLayer.h"
#include "core/terminal/Terminal.h"
#include "support/Deflater.h"
#include "support/FakeClipboard.h"

namespace {

void Check(bool ok) {
    if (!ok) {
        __builtin_trap();
    }
}

// Counts the reply bytes and takes size changes to the telnet layer, as the session does.
struct Wiring : kestrune::TerminalObserver, kestrune::TelnetObserver {
    kestrune::TelnetLayer telnet;
    std::size_t replyBytes = 0;
    void TelnetSend(std::string_view bytes) override {
        Check(!bytes.empty());
        replyBytes += bytes.size();
    }
    void ScreenSizeChanged(std::int32_t columns, std::int32_t rows) override {
        telnet.WindowSizeChanged(columns, rows);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) {
        return 0;
    }
    kestrune::Terminal vt;
    Wiring wiring;
    wiring.telnet.SetObserver(&wiring);
    wiring.telnet.SetWindowSize(vt.Columns(), vt.Rows());
    vt.SetTelnetLayer(&wiring.telnet);
    vt.AddObserver(&wiring);
    kestrune::test::FakeClipboard clipboard;
    vt.SetClipboard(&clipboard);
    vt.SetScreenSize(31 + (data[0] * 2) % 482, 2 + data[1] % 60);
    vt.TabWidth = data[2] % 12;
    const int compression = data[2] / 12 % 3;  // 0 plain, 1 compressed, 2 raw into the inflater
    kestrune::test::Deflater deflater;
    if (compression != 0) {
        vt.Receive("\xff\xfb\x56\xff\xfa\x56\xff\xf0");
        Check(wiring.telnet.Compressing());
    }
    const std::size_t chunkBase = 1 + data[3] % 64;
    data += 4;
    size -= 4;

    std::size_t fed = 0;
    std::size_t returned = 0;
    std::size_t step = 0;
    while (fed < size) {
        const std::size_t n = std::min(size - fed, chunkBase * (1 + step % 3) * (step % 5 + 1));
        const std::string_view chunk(reinterpret_cast<const char*>(data + fed), n);
        const std::string text =
            vt.Receive(compression == 1 ? std::string_view(deflater.Compress(chunk)) : chunk);
        // Every plain byte handed in yields at most three bytes of returned text (a malformed
        // byte is U+FFFD), and what is returned is always whole, valid UTF-8: the actions'
        // patterns search it.
        returned += text.size();
        Check(compression == 2 || returned <= 3 * (fed + n));
        Check(kestrune::text::IsUtf8(text));
        fed += n;

        const auto cursor = vt.Cursor();
        Check(cursor.row >= 0 && cursor.row <= vt.LastRow());
        Check(cursor.column >= 0 && cursor.column < kestrune::Terminal::kMaxColumns);
        Check(vt.ScrollValue() >= vt.ScrollMinimum() && vt.ScrollValue() <= 0);
        // Lines hold only what was written on them, never more than the screen is wide.
        for (std::int32_t r = 0; r < vt.Rows(); ++r) {
            const kestrune::ScreenLine& line = vt.Line(vt.LiveLine(r));
            Check(line.Size() <= vt.Columns());
            // The right half of a wide character always has its left half before it.
            for (std::int32_t c = 0; c < line.Size(); ++c) {
                Check(!line.At(c).IsContinuation() ||
                      (c > 0 && !line.At(c - 1).IsContinuation() && line.At(c - 1).ch != 0));
                Check(line.MarksAt(c).size() <= kestrune::ScreenLine::kMaxMarks);
            }
        }

        const std::uint8_t op = data[fed - 1];
        switch (op % 8) {
            case 0:
                vt.SetScreenSize(31 + op % 100, 2 + op);
                break;
            case 1:
                vt.SetScrollValue(-static_cast<std::int32_t>(op) * 7);
                break;
            case 2:
                vt.MouseDown(op * 3, op * 5 - 300);
                vt.MouseMove(op * 9, 700 - op * 4);
                vt.MouseUp(op * 9, 700 - op * 4);
                break;
            case 3:
                vt.Copy();
                (void)vt.SelectionInView();
                (void)vt.DoubleClick();
                break;
            default:
                break;
        }
        ++step;
    }
    // Replies are bounded by what asked for them: the longest is the status report (15 bytes)
    // or a window size (up to 16), each for a command of at least two bytes.
    Check(wiring.replyBytes <= 16 * (size + step) + 16);
    return 0;
}
