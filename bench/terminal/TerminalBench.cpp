// Throughput of the telnet layer and the terminal's stream parser on four corpora of 20 MB, fed in
// chunks of 1, 64 and 4096 bytes, and the same corpora through libvterm (80 x 25, with a scrollback
// sink) so the figures stand side by side. Each iteration feeds the whole corpus to a fresh
// terminal.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/telnet/TelnetLayer.h"
#include "core/terminal/Terminal.h"

#ifdef KESTRUNE_HAVE_VTERM
#include <vterm.h>
#endif

namespace {

constexpr std::size_t kCorpusBytes = 20u << 20;

// A small fixed-seed generator, so every run measures the same bytes.
struct Lcg {
    std::uint32_t state = 12345;
    std::uint32_t Next(std::uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    }
};

char Printable(Lcg& rng) {
    static constexpr std::string_view kChars =
        "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 .,;:!?'-()";
    return kChars[rng.Next(static_cast<std::uint32_t>(kChars.size()))];
}

// Lines of 79 printable characters ended by CR LF, as a server wraps prose at 80 columns.
const std::string& PlainCorpus() {
    static const std::string corpus = [] {
        std::string s;
        s.reserve(kCorpusBytes + 100);
        Lcg rng;
        while (s.size() < kCorpusBytes) {
            for (int i = 0; i < 79; ++i) {
                s.push_back(Printable(rng));
            }
            s += "\r\n";
        }
        s.resize(kCorpusBytes);
        return s;
    }();
    return corpus;
}

void AppendPrintable(std::string& s, Lcg& rng) {
    s.push_back(Printable(rng));
}

// MUD-like output: an SGR sequence from `nextSgr`, then a run of 5 to 10 characters from
// `appendChar` (printable ASCII unless told), lines of about 80 visible characters.
template <typename NextSgr, typename AppendChar = decltype(&AppendPrintable)>
std::string ColouredText(NextSgr nextSgr, AppendChar appendChar = &AppendPrintable) {
    std::string s;
    s.reserve(kCorpusBytes + 100);
    Lcg rng;
    int column = 0;
    while (s.size() < kCorpusBytes) {
        s += nextSgr(rng);
        const int run = 5 + static_cast<int>(rng.Next(6));
        for (int i = 0; i < run; ++i) {
            appendChar(s, rng);
        }
        column += run;
        if (column >= 75) {
            s += "\r\n";
            column = 0;
        }
    }
    s.resize(kCorpusBytes);
    return s;
}

// A colour change every 5 to 10 bytes: SGR sequences of one to three elements.
const std::string& ColourCorpus() {
    static const std::string corpus = ColouredText([](Lcg& rng) -> std::string {
        static const char* const kSgr[] = {
            "\x1b[0m",    "\x1b[1;31m",  "\x1b[32m", "\x1b[1;33m",    "\x1b[34m",
            "\x1b[0;35m", "\x1b[36;44m", "\x1b[37m", "\x1b[1;37;41m", "\x1b[m"};
        return kSgr[rng.Next(10)];
    });
    return corpus;
}

// A colour change of the 256-colour corpora: 256-colour and 16-colour changes half and half,
// foreground and background.
std::string Mixed256Sgr(Lcg& rng) {
    static constexpr const char* kSgr[] = {"\x1b[0m", "\x1b[1;31m", "\x1b[32m", "\x1b[36;44m",
                                           "\x1b[m"};
    switch (rng.Next(4)) {
        case 0:
            return "\x1b[38;5;" + std::to_string(rng.Next(256)) + "m";
        case 1:
            return "\x1b[48;5;" + std::to_string(rng.Next(256)) + ";38;5;" +
                   std::to_string(rng.Next(256)) + "m";
        default:
            return kSgr[rng.Next(5)];
    }
}

// As the colour corpus, with the changes of Mixed256Sgr, an SGR every 5 to 10 bytes.
const std::string& Colour256Corpus() {
    static const std::string corpus = ColouredText(Mixed256Sgr);
    return corpus;
}

// UTF-8 text as a game in another language sends it: a third of the characters beyond ASCII
// (accented Latin letters, punctuation and symbols of two and three bytes, CJK ideographs and
// emoji of two cells, an occasional combining mark), with the 16- and 256-colour changes of the
// 256-colour corpus every 5 to 10 characters. The corpus is cut at a character boundary.
const std::string& Utf8Corpus() {
    static const std::string corpus = [] {
        static constexpr const char* kBeyondAscii[] = {
            "\xc3\xa9",         "\xc3\xbc",         "\xc3\xb1",     "\xc3\x9f",
            "\xc3\xa5",                                          // é ü ñ ß å
            "\xd0\x96",         "\xd0\xb4",         "\xce\xbb",  // Ж д λ
            "\xe2\x82\xac",     "\xe2\x80\x94",     "\xe2\x80\x9c", "\xe2\x98\x83",  // € — “ ☃
            "\xe4\xb8\xad",     "\xe6\x96\x87",     "\xe5\xad\x97", "\xea\xb0\x80",  // 中 文 字 가
            "\xf0\x9f\x98\x80", "\xf0\x9f\x90\x89",                                  // 😀 🐉
            "e\xcc\x81",                                                             // e + U+0301
        };
        std::string s = ColouredText(Mixed256Sgr, [](std::string& out, Lcg& rng) {
            if (rng.Next(3) == 0) {
                out += kBeyondAscii[rng.Next(static_cast<std::uint32_t>(std::size(kBeyondAscii)))];
            } else {
                out.push_back(Printable(rng));
            }
        });
        while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80) {
            s.pop_back();  // the cut fell inside a character: drop its continuation bytes
        }
        if (!s.empty() && static_cast<unsigned char>(s.back()) >= 0xC0) {
            s.pop_back();  // and its lead byte
        }
        return s;
    }();
    return corpus;
}

template <typename Feed>
void FeedInChunks(const std::string& corpus, std::size_t chunk, Feed&& feed) {
    const char* p = corpus.data();
    const char* end = p + corpus.size();
    while (p < end) {
        const std::size_t n = std::min(chunk, static_cast<std::size_t>(end - p));
        feed(p, n);
        p += n;
    }
}

void Report(benchmark::State& state, const std::string& corpus) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus.size()));
    state.counters["MB/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * corpus.size()) / 1e6, benchmark::Counter::kIsRate);
}

void Kestrune(benchmark::State& state, const std::string& (*corpusOf)()) {
    const std::string& corpus = corpusOf();
    const auto chunk = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        kestrune::TelnetLayer telnet;
        kestrune::Terminal vt;
        vt.SetTelnetLayer(&telnet);
        vt.TabWidth = 8;
        std::size_t returned = 0;
        FeedInChunks(corpus, chunk, [&](const char* p, std::size_t n) {
            returned += vt.Receive(std::string_view(p, n)).size();
        });
        benchmark::DoNotOptimize(returned);
        benchmark::DoNotOptimize(vt.LiveCell(0, 0));
    }
    Report(state, corpus);
}

// The bytes a full scrollback of 80-column coloured text takes, for a ring of state.range(0)
// lines filled twice over, reported as the counters "MB" and "bytes/line" (no time figure: the
// work per iteration is only the filling), and "heap MB", what the C library's allocator hands
// out for it, its own bookkeeping per block included.
void ScrollbackMemory(benchmark::State& state) {
    const std::string& corpus = Colour256Corpus();
    const auto ringLines = static_cast<std::int32_t>(state.range(0));
    std::size_t bytes = 0;
    std::size_t heap = 0;
    auto heapInUse = [] {
        const struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;  // small blocks and the mapped large ones
    };
    for (auto _ : state) {
        const std::size_t heapBefore = heapInUse();
        kestrune::Terminal vt(80, 25, ringLines);
        std::size_t lines = 0;
        std::size_t at = 0;
        while (lines < 2 * static_cast<std::size_t>(ringLines)) {
            std::size_t end = corpus.find('\n', at);
            end = end == std::string::npos ? 0 : end + 1;  // the corpus starts again
            if (end == 0) {
                at = 0;
                continue;
            }
            vt.Write(std::string_view(corpus).substr(at, end - at));
            at = end;
            ++lines;
        }
        bytes = vt.ScreenMemoryUse();
        heap = heapInUse() - heapBefore;
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["heap MB"] = static_cast<double>(heap) / 1e6;
    state.counters["bytes/line"] = static_cast<double>(bytes) / ringLines;
}

#ifdef KESTRUNE_HAVE_VTERM
// Lines pushed off the top go into a bounded history, as a client keeps them.
struct Scrollback {
    static constexpr std::size_t kLines = 8192;
    std::vector<std::vector<VTermScreenCell>> lines =
        std::vector<std::vector<VTermScreenCell>>(kLines);
    std::size_t next = 0;

    static int PushLine(int cols, const VTermScreenCell* cells, void* user) {
        auto* self = static_cast<Scrollback*>(user);
        auto& line = self->lines[self->next];
        line.assign(cells, cells + cols);
        self->next = (self->next + 1) % kLines;
        return 1;
    }
};

void LibVterm(benchmark::State& state, const std::string& (*corpusOf)(), bool utf8 = false) {
    const std::string& corpus = corpusOf();
    const auto chunk = static_cast<std::size_t>(state.range(0));
    VTermScreenCallbacks callbacks{};
    callbacks.sb_pushline = &Scrollback::PushLine;
    for (auto _ : state) {
        Scrollback scrollback;
        VTerm* vt = vterm_new(25, 80);
        vterm_set_utf8(vt, utf8 ? 1 : 0);
        VTermScreen* screen = vterm_obtain_screen(vt);
        vterm_screen_set_callbacks(screen, &callbacks, &scrollback);
        vterm_screen_reset(screen, 1);
        FeedInChunks(corpus, chunk,
                     [&](const char* p, std::size_t n) { vterm_input_write(vt, p, n); });
        benchmark::DoNotOptimize(scrollback.next);
        vterm_free(vt);
    }
    Report(state, corpus);
}
#endif

void Chunks(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(64)->Arg(4096)->Unit(benchmark::kMillisecond)->MinTime(1.0);
}

BENCHMARK_CAPTURE(Kestrune, Plain, &PlainCorpus)->Apply(Chunks);
#ifdef KESTRUNE_HAVE_VTERM
BENCHMARK_CAPTURE(LibVterm, Plain, &PlainCorpus)->Apply(Chunks);
#endif
BENCHMARK_CAPTURE(Kestrune, Colour, &ColourCorpus)->Apply(Chunks);
#ifdef KESTRUNE_HAVE_VTERM
BENCHMARK_CAPTURE(LibVterm, Colour, &ColourCorpus)->Apply(Chunks);
#endif
BENCHMARK_CAPTURE(Kestrune, Colour256, &Colour256Corpus)->Apply(Chunks);
#ifdef KESTRUNE_HAVE_VTERM
BENCHMARK_CAPTURE(LibVterm, Colour256, &Colour256Corpus)->Apply(Chunks);
#endif
BENCHMARK_CAPTURE(Kestrune, Utf8, &Utf8Corpus)->Apply(Chunks);
#ifdef KESTRUNE_HAVE_VTERM
BENCHMARK_CAPTURE(LibVterm, Utf8, &Utf8Corpus, true)->Apply(Chunks);
#endif
BENCHMARK(ScrollbackMemory)
    ->Arg(kestrune::Terminal::kRingLines)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

// `--write-corpus NAME FILE` writes one corpus (plain, colour, colour256, utf8) to FILE, for the
// whole-process comparison of bench/terminal/compare-replay.sh; anything else runs the benchmarks.
int main(int argc, char** argv) {
    if (argc == 4 && std::string_view(argv[1]) == "--write-corpus") {
        const std::string_view name = argv[2];
        const std::string* corpus = name == "plain"       ? &PlainCorpus()
                                    : name == "colour"    ? &ColourCorpus()
                                    : name == "colour256" ? &Colour256Corpus()
                                    : name == "utf8"      ? &Utf8Corpus()
                                                          : nullptr;
        std::FILE* out = corpus != nullptr ? std::fopen(argv[3], "wb") : nullptr;
        if (out == nullptr ||
            std::fwrite(corpus->data(), 1, corpus->size(), out) != corpus->size() ||
            std::fclose(out) != 0) {
            std::fprintf(stderr, "kestrune_bench_terminal: cannot write corpus %s to %s\n", argv[2],
                         argv[3]);
            return 1;
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
