#include "platform/time/QtScheduler.h"

#include <QTimer>

#include <cstdint>
#include <utility>

namespace kestrune {

QtScheduler::QtScheduler(QObject* parent) : QObject(parent) {
    m_clock.start();
}

QtScheduler::~QtScheduler() {
    for (auto& [id, timer] : m_pending)
        delete timer;
}

Scheduler::TimerId QtScheduler::Schedule(std::chrono::milliseconds delay,
                                         std::function<void()> due) {
    const TimerId id = ++m_lastId;
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    // Coarse timers may fire 5% late, which a 0.1 s game timer would show as drift.
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, [this, id, due = std::move(due)]() {
        auto it = m_pending.find(id);
        if (it == m_pending.end())
            return;
        it->second->deleteLater();
        m_pending.erase(it);
        due();
    });
    m_pending.emplace(id, timer);
    const auto ms = delay.count() < 0 ? 0 : delay.count();
    timer->start(static_cast<int>(ms > INT32_MAX ? INT32_MAX : ms));
    return id;
}

void QtScheduler::Cancel(TimerId id) {
    auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    it->second->stop();
    it->second->deleteLater();
    m_pending.erase(it);
}

std::chrono::milliseconds QtScheduler::Now() const {
    return std::chrono::milliseconds(m_clock.elapsed());
}

}  // namespace kestrune
