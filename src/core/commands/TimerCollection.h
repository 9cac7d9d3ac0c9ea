#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/commands/CollectionIndex.h"
#include "core/ports/Scheduler.h"

namespace kestrune {

class CommandSession;
class TimerCollection;

// A command that runs by itself every Interval seconds (or once, Repeat false), evaluated as if
// typed. Held by the collection in a shared pointer, so a timer whose own command removes it
// lives until that command has ended.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    // The interval in tenths of a second: 0.1 s to a day.
    static constexpr std::int32_t kMinTenths = 1;
    static constexpr std::int32_t kMaxTenths = 864000;

    Timer() = default;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(const std::string& value) { name_ = value; }
    // Seconds, kept to tenths: 2.55 is stored as 2.6. A value outside 0.1..86400 (or no number
    // at all) throws kestrune::Error 0x8004000B and keeps the interval in force.
    double Interval() const { return tenths_ / 10.0; }
    void SetInterval(double seconds);
    std::int32_t IntervalTenths() const { return tenths_; }
    // Lines separated by CR LF; writing normalizes the line breaks. When due, the command is
    // evaluated as a typed line is: with a CR LF after it unless it ends with one.
    const std::string& Command() const { return command_; }
    void SetCommand(const std::string& value);
    // A timer that does not repeat disables itself when it fires.
    bool Repeat() const { return repeat_; }
    void SetRepeat(bool value) { repeat_ = value; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    // Keeps running while the session has no connection; off for a new timer.
    bool RunOffline() const { return runOffline_; }
    void SetRunOffline(bool value);

    // Whether a call is pending on the scheduler, and when it falls due (scheduler time).
    bool Running() const { return pending_ != Scheduler::kNoTimer; }
    std::chrono::milliseconds DueAt() const { return due_; }

    // The source of the errors the timer raises.
    static constexpr const char* kClassName = "Timer";

private:
    friend class TimerCollection;

    std::string name_;
    std::string command_;
    std::int32_t tenths_ = 10;
    bool repeat_ = true;
    bool enabled_ = true;
    bool runOffline_ = false;
    TimerCollection* owner_ = nullptr;
    Scheduler::TimerId pending_ = Scheduler::kNoTimer;
    std::chrono::milliseconds due_{0};
};

// The session's timers in their order, with the members the other rule collections have: an
// index that names no timer makes Item, Remove and Swap throw kestrune::Error 9 ("Subscript out
// of range"). Timers run on the scheduler given to the collection, and only while the session
// is connected unless marked to run offline; without a scheduler nothing fires.
class TimerCollection {
public:
    // The number of the error an interval out of range raises (0x8004000B).
    static constexpr std::int32_t kErrBadInterval = static_cast<std::int32_t>(0x8004000Bu);

    TimerCollection() = default;
    TimerCollection(const TimerCollection&) = delete;
    TimerCollection& operator=(const TimerCollection&) = delete;
    ~TimerCollection();

    // Updates the timer of that name in place (it keeps its position) or appends a new one,
    // enabled. A rejected interval throws before anything is changed or added.
    void Add(const std::string& Name, double Interval, const std::string& Command, bool Repeat);
    void Remove(const CollectionIndex& Index);
    Timer& Item(const CollectionIndex& Index);
    const Timer& Item(const CollectionIndex& Index) const;
    // A position below Count, or the first timer whose Name equals the text exactly; else -1.
    std::int32_t GetIndex(const CollectionIndex& Index) const;
    std::int32_t Count() const { return static_cast<std::int32_t>(timers_.size()); }
    void Swap(const CollectionIndex& Index1, const CollectionIndex& Index2);

    void Init(CommandSession& session) { session_ = &session; }
    // The clock the timers run on; the caller keeps it alive. Replacing it (or nullptr) stops
    // every pending call on the old one first.
    void SetScheduler(Scheduler* scheduler);
    // The session's connection came up or went down: timers that do not run offline start
    // (a whole interval from now) or stop.
    void SetOnline(bool online);
    bool Online() const { return online_; }

private:
    friend class Timer;

    std::size_t position(const CollectionIndex& Index) const;
    bool shouldRun(const Timer& timer) const;
    // Cancels what is pending for the timer and, if it should run, schedules it an interval
    // from now.
    void rearm(Timer& timer);
    void cancel(Timer& timer);
    void schedule(Timer& timer);
    void fire(const std::shared_ptr<Timer>& timer);

    std::vector<std::shared_ptr<Timer>> timers_;
    CommandSession* session_ = nullptr;
    Scheduler* scheduler_ = nullptr;
    bool online_ = false;
};

}  // namespace kestrune
