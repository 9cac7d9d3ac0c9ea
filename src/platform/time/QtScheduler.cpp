#include "platform/time/QtScheduler.h"

#include <QTimerEvent>

#include <cstdint>
#include <utility>

namespace kestrune {

QtScheduler::QtScheduler(QObject* parent) : QObject(parent) {
    m_clock.start();
}

// QObject's destructor unregisters the timers still running.
QtScheduler::~QtScheduler() = default;

Scheduler::TimerId QtScheduler::Schedule(std::chrono::milliseconds delay,
                                         std::function<void()> due) {
    const auto ms = delay.count() < 0 ? 0 : delay.count();
    // Coarse timers may fire 5% late, which a 0.1 s game timer would show as drift.
    const int loopId =
        startTimer(static_cast<int>(ms > INT32_MAX ? INT32_MAX : ms), Qt::PreciseTimer);
    const TimerId id = ++m_lastId;
    if (loopId == 0) {
        return id;  // only without an event loop, where nothing is ever called; Qt has said why
    }
    m_pending.insert_or_assign(loopId, Pending{id, std::move(due)});
    m_loopIds.emplace(id, loopId);
    return id;
}

void QtScheduler::Cancel(TimerId id) {
    const auto it = m_loopIds.find(id);
    if (it == m_loopIds.end()) {
        return;
    }
    killTimer(it->second);
    m_pending.erase(it->second);
    m_loopIds.erase(it);
}

void QtScheduler::timerEvent(QTimerEvent* event) {
    const int loopId = event->timerId();
    const auto it = m_pending.find(loopId);
    if (it == m_pending.end()) {
        QObject::timerEvent(event);
        return;
    }
    // Event loop timers repeat: each call is one-shot, so its timer goes before the call runs
    // (the call may schedule again, and Qt may hand the freed timer id straight back).
    killTimer(loopId);
    Pending pending = std::move(it->second);
    m_pending.erase(it);
    m_loopIds.erase(pending.id);
    pending.due();
}

std::chrono::milliseconds QtScheduler::Now() const {
    return std::chrono::milliseconds(m_clock.elapsed());
}

}  // namespace kestrune
