#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <map>

#include "core/ports/Scheduler.h"

class QTimer;

namespace kestrune {

// The Scheduler port on single-shot QTimers of the calling thread's event loop. Calls keep
// coming while a modal dialog runs, since its loop dispatches the same timers.
class QtScheduler : public QObject, public Scheduler {
public:
    explicit QtScheduler(QObject* parent = nullptr);
    ~QtScheduler() override;

    TimerId Schedule(std::chrono::milliseconds delay, std::function<void()> due) override;
    void Cancel(TimerId id) override;
    std::chrono::milliseconds Now() const override;

private:
    std::map<TimerId, QTimer*> m_pending;
    TimerId m_lastId = kNoTimer;
    QElapsedTimer m_clock;
};

}  // namespace kestrune
