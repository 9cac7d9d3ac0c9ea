#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <utility>

#include "core/ports/Scheduler.h"

namespace kestrune::test {

// A Scheduler whose clock moves only when a test advances it: calls come in the order of their
// due times (ties in the order they were scheduled), each with Now() at its own due time.
class FakeScheduler : public Scheduler {
public:
    TimerId Schedule(std::chrono::milliseconds delay, std::function<void()> due) override {
        if (delay.count() < 0)
            delay = std::chrono::milliseconds(0);
        const TimerId id = ++lastId_;
        pending_.emplace(Key{now_ + delay, id}, std::move(due));
        return id;
    }

    void Cancel(TimerId id) override {
        for (auto it = pending_.begin(); it != pending_.end(); ++it) {
            if (it->first.second == id) {
                pending_.erase(it);
                return;
            }
        }
    }

    std::chrono::milliseconds Now() const override { return now_; }

    // Moves the clock on by step, running every call that falls due on the way.
    void Advance(std::chrono::milliseconds step) {
        const auto end = now_ + step;
        while (!pending_.empty() && pending_.begin()->first.first <= end) {
            auto first = pending_.begin();
            now_ = first->first.first;
            auto due = std::move(first->second);
            pending_.erase(first);
            due();
        }
        now_ = end;
    }

    std::size_t PendingCount() const { return pending_.size(); }

private:
    using Key = std::pair<std::chrono::milliseconds, TimerId>;
    std::map<Key, std::function<void()>> pending_;
    std::chrono::milliseconds now_{0};
    TimerId lastId_ = kNoTimer;
};

}  // namespace kestrune::test
