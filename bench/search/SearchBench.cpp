#include <benchmark/benchmark.h>

#include <string>

#include "core/terminal/ScrollbackSearch.h"
#include "core/terminal/Terminal.h"

namespace kestrune {
namespace {

std::string Lines(int from, int to) {
    std::string s;
    for (int i = from; i < to; ++i) {
        s += "line " + std::to_string(i) + " the quick brown fox jumps over the lazy dog\r\n";
    }
    return s;
}

// A full ring of 8192 lines of 60 characters, searched whole.
void WholeRing(benchmark::State& state, bool regex, const std::u32string& query) {
    Terminal terminal(80, 50);
    terminal.Write(Lines(0, Terminal::kRingLines));
    ScrollbackSearch search;
    if (search.SetQuery(query, regex, false)) {
        state.SkipWithError("pattern rejected");
        return;
    }
    for (auto _ : state) {
        search.Update(terminal.RingLines(), terminal.BottomIndex(),
                      [&](std::int32_t line) -> const ScreenLine& { return terminal.Line(line); });
        benchmark::DoNotOptimize(search.Matches().size());
    }
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * Terminal::kRingLines,
                           benchmark::Counter::kIsRate);
}

// The update after each chunk of 100 new lines while the find bar is open.
void WhileLinesArrive(benchmark::State& state) {
    Terminal terminal(80, 50);
    terminal.Write(Lines(0, Terminal::kRingLines));
    ScrollbackSearch search;
    (void)search.SetQuery(U"fox", false, false);
    search.Update(terminal);
    const std::string chunk = Lines(0, 100);
    for (auto _ : state) {
        state.PauseTiming();
        terminal.Write(chunk);
        state.ResumeTiming();
        search.Update(terminal);
        benchmark::DoNotOptimize(search.Matches().size());
    }
}

BENCHMARK_CAPTURE(WholeRing, Text, false, U"lazy dog")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WholeRing, TextEveryLine, false, U"fox")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WholeRing, Pattern, true, U"l[a-z]+y d.g")->Unit(benchmark::kMillisecond);
BENCHMARK(WhileLinesArrive)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrune

BENCHMARK_MAIN();
