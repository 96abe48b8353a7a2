/*
 * Supplies the single process-wide Clock, which gives either the real time through QTimer or a
 * frozen time that only advance moves. While frozen, wait parks the coroutine's handle in
 * _waiters, keyed by due time. advance resumes due handles in time order, setting _frozenAt to
 * each one's due moment before resuming it. unfreeze resumes every parked handle at once.
 */
#include "platform/Clock.h"

#include <QCoroTimer>
#include <QTimer>

// Suspends the waiting coroutine until the frozen clock reaches `due`.
struct Clock::FrozenWait {
    Clock* clock;
    QDateTime due;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { clock->_waiters.emplace(due, handle); }
    void await_resume() const noexcept {}
};

Clock& Clock::instance() {
    // Allocated once and never deleted, so it stays usable until the process ends.
    static Clock* clock = new Clock();
    return *clock;
}

QDateTime Clock::now() const {
    return _frozen ? _frozenAt : QDateTime::currentDateTime();
}

QCoro::Task<> Clock::wait(std::chrono::milliseconds duration) {
    if (!_frozen) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(duration);
        co_await timer;
        co_return;
    }
    // A zero or negative wait on a frozen clock finishes without suspending.
    if (duration.count() <= 0)
        co_return;
    co_await FrozenWait{this, _frozenAt.addMSecs(duration.count())};
}

void Clock::freeze(const QDateTime& at) {
    _frozen = true;
    _frozenAt = at;
}

void Clock::advance(std::chrono::milliseconds by) {
    if (!_frozen)
        return;
    const QDateTime target = _frozenAt.addMSecs(by.count());
    // Waits added by resumed coroutines are honoured in the same advance.
    while (!_waiters.empty() && _waiters.begin()->first <= target) {
        auto it = _waiters.begin();
        _frozenAt = it->first;
        auto handle = it->second;
        _waiters.erase(it);
        handle.resume();
    }
    _frozenAt = target;
}

void Clock::unfreeze() {
    _frozen = false;
    // The loop walks a moved-out copy, so whatever resumed coroutines do cannot change the map
    // being iterated.
    auto waiters = std::move(_waiters);
    _waiters.clear();
    for (auto& [due, handle] : waiters)
        handle.resume();
}
