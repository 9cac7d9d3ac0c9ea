#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/session/Session.h"

namespace {

using namespace kestrune;

// 1 MB of coloured lines of about 70 characters, as a busy game sends them.
std::string ColouredText() {
    std::string text;
    for (int i = 0; text.size() < 1024 * 1024; ++i) {
        text += "\x1b[1;32mThe Town Square\x1b[0m: a \x1b[31mred dragon\x1b[0m sleeps, line " +
                std::to_string(i) + ".\r\n";
    }
    return text;
}

// The incoming pipeline in 4 KB reads, with no log (0), a text log (1) or an HTML log (2).
void BM_IncomingWithLog(benchmark::State& state) {
    static const std::string text = ColouredText();
    const char* suffixes[] = {"", ".log", ".html"};
    const std::string file =
        "/tmp/kestrune-bench-" + std::to_string(::getpid()) + "-log" + suffixes[state.range(0)];
    Session session;
    session.SetConnectedWithoutSocket([](std::string_view) {});
    if (state.range(0) != 0) {
        session.StartLog(file, true);
    }
    for (auto _ : state) {
        for (std::size_t at = 0; at < text.size(); at += 4096) {
            benchmark::DoNotOptimize(session.ReceiveData(text.substr(at, 4096)));
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
    session.StopLog();
    std::remove(file.c_str());
}
BENCHMARK(BM_IncomingWithLog)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
