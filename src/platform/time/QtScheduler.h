#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <functional>
#include <unordered_map>

#include "core/ports/Scheduler.h"

class QTimerEvent;

namespace kestrune {

// The Scheduler port on the timers of the calling thread's event loop. Calls keep coming while a
// modal dialog runs, since its loop dispatches the same timers. A call is a bare timer of this
// object's own (no QTimer, no signal, nothing deleted later), so a 0.1 s game timer costs the
// loop one wake-up and little more.
class QtScheduler : public QObject, public Scheduler {
public:
    explicit QtScheduler(QObject* parent = nullptr);
    ~QtScheduler() override;

    TimerId Schedule(std::chrono::milliseconds delay, std::function<void()> due) override;
    void Cancel(TimerId id) override;
    std::chrono::milliseconds Now() const override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    struct Pending {
        TimerId id;
        std::function<void()> due;
    };

    // By the event loop's timer id; m_loopIds finds a call's loop timer for Cancel.
    std::unordered_map<int, Pending> m_pending;
    std::unordered_map<TimerId, int> m_loopIds;
    TimerId m_lastId = kNoTimer;
    QElapsedTimer m_clock;
};

}  // namespace kestrune
