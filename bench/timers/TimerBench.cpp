// The cost of a 0.1 s timer that sends nothing: the process's CPU time over a stretch of wall
// time with the event loop idle, with a bare event loop timer of 0.1 s (what the wake-up itself
// costs), with such a session timer that has no command, and with one whose command goes through
// the aliases to nothing. Read the CPU column side by side; the counters give the calls.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <functional>
#include <string_view>
#include <utility>

#include "core/commands/CommandHandler.h"
#include "core/session/Session.h"
#include "platform/time/QtScheduler.h"

namespace {

using namespace kestrune;

constexpr int kWallMilliseconds = 3000;

enum class Load { Idle, BareWakeUp, EmptyCommand, AliasToNothing };

// The desktop's scheduler, counting the calls it makes.
class CountingScheduler : public Scheduler {
public:
    TimerId Schedule(std::chrono::milliseconds delay, std::function<void()> due) override {
        return inner.Schedule(delay, [this, due = std::move(due)] {
            ++calls;
            due();
        });
    }
    void Cancel(TimerId id) override { inner.Cancel(id); }
    std::chrono::milliseconds Now() const override { return inner.Now(); }

    QtScheduler inner;
    int calls = 0;
};

void RunFor(benchmark::State& state, Load load) {
    CountingScheduler scheduler;
    Session session;
    session.SetScheduler(&scheduler);
    session.SetConnectedWithoutSocket([](std::string_view) {});
    CommandHandler& cmd = session.CmdHandler();
    // "tick" becomes nothing: the whole evaluation runs, and nothing is echoed or sent.
    cmd.Aliases().Add("tick", "^tick$", "", false, true, false);
    if (load == Load::EmptyCommand)
        cmd.Timers().Add("t", 0.1, "", true);
    if (load == Load::AliasToNothing)
        cmd.Timers().Add("t", 0.1, "tick", true);
    // The floor: the event loop wakes every 0.1 s and does nothing of ours.
    QTimer bare;
    bare.setTimerType(Qt::PreciseTimer);
    QObject::connect(&bare, &QTimer::timeout, [&scheduler] { ++scheduler.calls; });
    if (load == Load::BareWakeUp)
        bare.start(100);
    for (auto _ : state) {
        QEventLoop loop;
        QTimer::singleShot(kWallMilliseconds, &loop, &QEventLoop::quit);
        loop.exec();
    }
    state.counters["calls"] = scheduler.calls;
    session.SetScheduler(nullptr);
}

void BM_EventLoopIdle(benchmark::State& state) {
    RunFor(state, Load::Idle);
}
void BM_BareWakeUp100ms(benchmark::State& state) {
    RunFor(state, Load::BareWakeUp);
}
void BM_Timer100msEmptyCommand(benchmark::State& state) {
    RunFor(state, Load::EmptyCommand);
}
void BM_Timer100msAliasToNothing(benchmark::State& state) {
    RunFor(state, Load::AliasToNothing);
}

BENCHMARK(BM_EventLoopIdle)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWakeUp100ms)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Timer100msEmptyCommand)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Timer100msAliasToNothing)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
