#include "core/commands/TimerCollection.h"

#include <cmath>
#include <exception>
#include <utility>

#include "base/Error.h"
#include "base/ErrorNumbers.h"
#include "core/commands/CommandSession.h"
#include "core/commands/ToolBox.h"

namespace kestrune {

namespace {

constexpr const char* kCollectionName = "TimerCollection";

// Seconds to tenths, or 0 when the value is no number or out of range.
std::int32_t tenthsOf(double seconds) {
    if (!std::isfinite(seconds))
        return 0;
    const double tenths = std::round(seconds * 10.0);
    if (tenths < Timer::kMinTenths || tenths > Timer::kMaxTenths)
        return 0;
    return static_cast<std::int32_t>(tenths);
}

[[noreturn]] void throwBadInterval(const char* source) {
    throw Error(TimerCollection::kErrBadInterval,
                "The interval of a timer must be from 0.1 to 86400 seconds.", source);
}

}  // namespace

// ---- Timer ------------------------------------------------------------------------------------

void Timer::SetInterval(double seconds) {
    const std::int32_t tenths = tenthsOf(seconds);
    if (tenths == 0)
        throwBadInterval(kClassName);
    if (tenths == tenths_)
        return;
    tenths_ = tenths;
    if (owner_)
        owner_->rearm(*this);
}

void Timer::SetCommand(const std::string& value) {
    command_ = ToolBox::NormalizeLineBreaks(value);
}

void Timer::SetEnabled(bool value) {
    if (value == enabled_)
        return;
    enabled_ = value;
    if (owner_)
        owner_->rearm(*this);
}

void Timer::SetRunOffline(bool value) {
    if (value == runOffline_)
        return;
    runOffline_ = value;
    // Only whether it runs now can change; a running timer keeps its rhythm.
    if (owner_ && Running() != owner_->shouldRun(*this))
        owner_->rearm(*this);
}

// ---- TimerCollection --------------------------------------------------------------------------

TimerCollection::~TimerCollection() {
    for (const auto& timer : timers_) {
        cancel(*timer);
        timer->owner_ = nullptr;
    }
}

void TimerCollection::Add(const std::string& Name, double Interval, const std::string& Command,
                          bool Repeat) {
    const std::int32_t tenths = tenthsOf(Interval);
    if (tenths == 0)
        throwBadInterval(kCollectionName);
    std::int32_t at = GetIndex(Name);
    if (at < 0) {
        auto timer = std::make_shared<Timer>();
        timer->name_ = Name;
        timer->owner_ = this;
        timers_.push_back(std::move(timer));
        at = Count() - 1;
    }
    Timer& timer = *timers_[static_cast<std::size_t>(at)];
    timer.SetCommand(Command);
    timer.repeat_ = Repeat;
    timer.tenths_ = tenths;
    timer.enabled_ = true;
    // An updated timer starts its new interval from now.
    rearm(timer);
}

void TimerCollection::Remove(const CollectionIndex& Index) {
    const std::size_t at = position(Index);
    const std::shared_ptr<Timer> timer = timers_[at];
    cancel(*timer);
    timer->owner_ = nullptr;
    timers_.erase(timers_.begin() + static_cast<std::ptrdiff_t>(at));
}

Timer& TimerCollection::Item(const CollectionIndex& Index) {
    return *timers_[position(Index)];
}

const Timer& TimerCollection::Item(const CollectionIndex& Index) const {
    return *timers_[position(Index)];
}

std::int32_t TimerCollection::GetIndex(const CollectionIndex& Index) const {
    if (Index.IsPosition()) {
        const std::int32_t n = Index.Position();
        return n >= 0 && n < Count() ? n : -1;
    }
    if (Index.IsName()) {
        for (std::size_t i = 0; i < timers_.size(); ++i)
            if (timers_[i]->Name() == Index.Name())
                return static_cast<std::int32_t>(i);
    }
    return -1;
}

void TimerCollection::Swap(const CollectionIndex& Index1, const CollectionIndex& Index2) {
    const std::size_t a = position(Index1);
    const std::size_t b = position(Index2);
    std::swap(timers_[a], timers_[b]);
}

std::size_t TimerCollection::position(const CollectionIndex& Index) const {
    const std::int32_t at = GetIndex(Index);
    if (at < 0)
        throw Error::Standard(errors::kSubscriptOutOfRange, kCollectionName);
    return static_cast<std::size_t>(at);
}

void TimerCollection::SetScheduler(Scheduler* scheduler) {
    if (scheduler == scheduler_)
        return;
    for (const auto& timer : timers_)
        cancel(*timer);
    scheduler_ = scheduler;
    for (const auto& timer : timers_)
        rearm(*timer);
}

void TimerCollection::SetOnline(bool online) {
    if (online == online_)
        return;
    online_ = online;
    for (const auto& timer : timers_) {
        // Timers that run offline carry on as they were; the others start or stop.
        if (!timer->RunOffline())
            rearm(*timer);
    }
}

bool TimerCollection::shouldRun(const Timer& timer) const {
    return scheduler_ && timer.Enabled() && (online_ || timer.RunOffline());
}

void TimerCollection::rearm(Timer& timer) {
    cancel(timer);
    if (!shouldRun(timer))
        return;
    timer.due_ = scheduler_->Now() + std::chrono::milliseconds(timer.tenths_ * 100);
    schedule(timer);
}

void TimerCollection::cancel(Timer& timer) {
    if (timer.pending_ != Scheduler::kNoTimer && scheduler_)
        scheduler_->Cancel(timer.pending_);
    timer.pending_ = Scheduler::kNoTimer;
}

void TimerCollection::schedule(Timer& timer) {
    std::weak_ptr<Timer> weak = timer.weak_from_this();
    timer.pending_ = scheduler_->Schedule(timer.due_ - scheduler_->Now(), [this, weak] {
        // The collection cancels every call of its timers before a timer leaves it or the
        // collection goes, so a live timer here is still one of ours.
        if (std::shared_ptr<Timer> alive = weak.lock())
            fire(alive);
    });
}

void TimerCollection::fire(const std::shared_ptr<Timer>& timer) {
    timer->pending_ = Scheduler::kNoTimer;
    if (timer->Repeat()) {
        // The next call is counted from when this one fell due, so a late event loop does not
        // make the timer drift; one that fell a whole interval behind starts afresh from now.
        const std::chrono::milliseconds interval(timer->tenths_ * 100);
        const std::chrono::milliseconds now = scheduler_->Now();
        timer->due_ += interval;
        if (timer->due_ <= now)
            timer->due_ = now + interval;
        schedule(*timer);
    } else {
        timer->enabled_ = false;
    }
    // A timer without a command only keeps time; it sends nothing, not even an empty line.
    if (!session_ || timer->Command().empty())
        return;
    // As the command box hands on a typed line: ended by CR LF, so a one-line command goes out
    // as a line. Copied, since the command may change or remove its own timer.
    std::string command = timer->Command();
    if (!command.ends_with("\r\n"))
        command += "\r\n";
    try {
        session_->EvaluateCommand(command, nullptr);
    } catch (const std::exception& e) {
        // Called from the event loop: a failure is shown rather than let out of it.
        const auto* error = dynamic_cast<const Error*>(&e);
        session_->AddToAnsiBuffer("\r\n#Timer '" + timer->Name() + "': " +
                                  (error ? error->description : std::string(e.what())) + "\r\n");
    }
}

}  // namespace kestrune
