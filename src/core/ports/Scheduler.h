#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace kestrune {

// Calls the core back after a delay, on the one UI thread, so that timers, reconnect waits and
// countdowns need no thread of their own. The desktop and the cli give it the event loop's
// timers; tests give it a clock they advance by hand.
class Scheduler {
public:
    using TimerId = std::uint64_t;
    // Never returned by Schedule, so a holder can use it for "nothing scheduled".
    static constexpr TimerId kNoTimer = 0;

    virtual ~Scheduler() = default;

    // Calls due once, delay from now (a negative delay counts as zero). due may schedule and
    // cancel, itself included.
    virtual TimerId Schedule(std::chrono::milliseconds delay, std::function<void()> due) = 0;
    // Forgets a call that has not happened yet; an unknown or spent id is ignored.
    virtual void Cancel(TimerId id) = 0;
    // Milliseconds on a clock that never goes back, for countdowns and elapsed times.
    virtual std::chrono::milliseconds Now() const = 0;
};

}  // namespace kestrune
