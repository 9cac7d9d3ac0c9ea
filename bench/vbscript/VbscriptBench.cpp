// Each program in programs/NAME.vbs defines Function Main; the benchmark compiles it once and
// times Main. programs/NAME.lua is the same program for compare-lua.sh.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/text/Convert.h"
#include "vbscript/Engine.h"

namespace {

namespace vbs = kestrune::vbscript;
namespace text = kestrune::text;

void runProgram(benchmark::State& state, const char* name) {
    std::ifstream in(std::string(KESTRUNE_BENCH_PROGRAMS) + "/" + name + ".vbs");
    std::stringstream source;
    source << in.rdbuf();
    vbs::Engine engine;
    engine.setTimeout(std::chrono::milliseconds(0));
    if (!engine.addCode(text::Utf8ToUtf16(source.str()))) {
        state.SkipWithError(text::Utf16ToUtf8(engine.error().description).c_str());
        return;
    }
    for (auto _ : state) {
        auto result = engine.run(u"Main");
        if (!result) {
            state.SkipWithError(text::Utf16ToUtf8(engine.error().description).c_str());
            return;
        }
        benchmark::DoNotOptimize(result);
    }
}

}  // namespace

// With repetitions, "_min" is the figure compare-lua.sh sets beside Lua's best run.
double fastest(const std::vector<double>& v) {
    return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
}

#define KESTRUNE_VBS_PROGRAM(name)             \
    BENCHMARK_CAPTURE(runProgram, name, #name) \
        ->Unit(benchmark::kMillisecond)        \
        ->ComputeStatistics("min", fastest)

KESTRUNE_VBS_PROGRAM(fib);
KESTRUNE_VBS_PROGRAM(loop);
KESTRUNE_VBS_PROGRAM(concat);
KESTRUNE_VBS_PROGRAM(dictionary);
KESTRUNE_VBS_PROGRAM(quicksort);

BENCHMARK_MAIN();
