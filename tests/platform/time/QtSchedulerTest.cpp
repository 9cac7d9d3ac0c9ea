#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <string>

#include "platform/time/QtScheduler.h"

namespace kestrune {
namespace {

using namespace std::chrono_literals;

// Runs the event loop until done says so; a generous safety bound only ends a broken run.
template <typename Done>
bool RunUntil(Done done) {
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(10000);
    while (!done() && guard.isActive())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

TEST(QtSchedulerTest, CallsComeInDueOrderAndCancelledOnesNever) {
    QtScheduler scheduler;
    std::string order;
    scheduler.Schedule(30ms, [&] { order += "c"; });
    const auto cancelled = scheduler.Schedule(10ms, [&] { order += "x"; });
    scheduler.Schedule(0ms, [&] { order += "a"; });
    scheduler.Schedule(20ms, [&] {
        order += "b";
        // A call may schedule another from inside itself.
        scheduler.Schedule(-5ms, [&] { order += "d"; });
    });
    scheduler.Cancel(cancelled);
    scheduler.Cancel(999);  // unknown ids are ignored
    ASSERT_TRUE(RunUntil([&] { return order.size() == 4; }));
    // d falls due with b or after it; whether before c depends on how late the loop ran.
    const auto d = order.find('d');
    ASSERT_NE(d, std::string::npos);
    EXPECT_GT(d, order.find('b'));
    EXPECT_EQ(std::string(order).erase(d, 1), "abc");
}

TEST(QtSchedulerTest, ClockMovesForward) {
    QtScheduler scheduler;
    const auto start = scheduler.Now();
    bool fired = false;
    scheduler.Schedule(15ms, [&] { fired = true; });
    ASSERT_TRUE(RunUntil([&] { return fired; }));
    EXPECT_GE(scheduler.Now() - start, 15ms);
}

}  // namespace
}  // namespace kestrune

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
