// Reconnecting after the server closed or lost the connection: waits of 2, 4, 8 ... seconds, at
// most 60, on the session's scheduler. The wait is told as a status line when it starts and
// again each time ten seconds or fewer are left at a multiple of ten (60, 50, ... 10): a line
// written over in place would be broken by the echo of a command typed meanwhile, and would
// reach a log or a screen reader only in its last state, while a few whole lines read well
// everywhere and keep the screen calm. A connection counts as a success, and starts the waits
// again from two seconds, only once it has held for a minute: a server that takes the line and
// drops it at once (full, or turning the player away) is not called every two seconds for ever.
#include <algorithm>
#include <utility>

#include "core/session/Session.h"

namespace kestrune {

namespace {

constexpr std::chrono::seconds kFirstWait{2};
constexpr std::chrono::seconds kLongestWait{60};
constexpr std::chrono::seconds kHeldConnection{60};
constexpr std::int64_t kAnnounceEvery = 10;  // seconds

}  // namespace

void Session::Reconnect() {
    if (State() != SocketState::Closed || ReconnectPending()) {
        Disconnect();
    }
    reconnectWait_ = kFirstWait;  // the player's own try starts a new series
    Connect();
}

void Session::ConnectionMade() {
    reconnectArmed_ = AutoReconnect;
    if (scheduler_ != nullptr) {
        connectedAt_ = scheduler_->Now();
    }
    StartLogOnConnect();
}

// The server closed the connection, or it failed (a try to reconnect included).
void Session::ConnectionLost() {
    const auto connectedAt = std::exchange(connectedAt_, std::nullopt);
    if (!reconnectArmed_ || !AutoReconnect || scheduler_ == nullptr || ReconnectPending()) {
        return;
    }
    if (connectedAt && scheduler_->Now() - *connectedAt >= kHeldConnection) {
        reconnectWait_ = kFirstWait;
    }
    reconnectDue_ = scheduler_->Now() + std::chrono::milliseconds(reconnectWait_);
    reconnectWait_ = std::min(reconnectWait_ * 2, kLongestWait);
    AnnounceReconnect();
}

void Session::AnnounceReconnect() {
    if (!AutoReconnect) {  // switched off in the connection dialog while waiting
        reconnectTimer_ = Scheduler::kNoTimer;
        reconnectArmed_ = false;
        WriteStatus("\r\n#Reconnecting stopped.");
        NotifyState();
        return;
    }
    const auto left = reconnectDue_ - scheduler_->Now();
    if (left.count() <= 0) {
        reconnectTimer_ = Scheduler::kNoTimer;
        Connect();
        return;
    }
    const std::int64_t seconds = (left.count() + 999) / 1000;
    WriteStatus("\r\n#Reconnecting in " + std::to_string(seconds) + " seconds.");
    // The next line at the multiple of ten below, or the try itself.
    const std::int64_t next = (seconds - 1) / kAnnounceEvery * kAnnounceEvery;
    const auto delay = left - std::chrono::milliseconds(next * 1000);
    reconnectTimer_ = scheduler_->Schedule(delay, [this] { AnnounceReconnect(); });
    NotifyState();
}

bool Session::StopReconnecting() {
    reconnectArmed_ = false;
    reconnectWait_ = kFirstWait;
    if (!ReconnectPending()) {
        return false;
    }
    if (scheduler_ != nullptr) {
        scheduler_->Cancel(reconnectTimer_);
    }
    reconnectTimer_ = Scheduler::kNoTimer;
    return true;
}

}  // namespace kestrune
