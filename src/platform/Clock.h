#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>

#include <chrono>
#include <coroutine>
#include <map>

/// The process-wide source of "now" and of every timed wait.
///
/// Nothing reads the system time directly: tests freeze the clock and move it
/// forward by hand, so waits of seconds complete at once and dates are fixed.
class Clock : public QObject {
    Q_OBJECT

public:
    static Clock& instance();

    /// Current local time (the frozen time while the clock is frozen).
    [[nodiscard]] QDateTime now() const;
    [[nodiscard]] bool isFrozen() const { return _frozen; }

    /// Completes after `duration`: on the real clock through a timer, on a
    /// frozen clock when `advance` moves time past the due moment.
    QCoro::Task<> wait(std::chrono::milliseconds duration);

    /// Freezes the clock at `at`; later `advance` calls move it.
    void freeze(const QDateTime& at);
    /// Moves a frozen clock forward, resuming due waits in due order.
    void advance(std::chrono::milliseconds by);
    /// Back to the system time; pending frozen waits complete at once.
    void unfreeze();

    /// Number of waits still pending on the frozen clock.
    [[nodiscard]] int pendingWaits() const { return static_cast<int>(_waiters.size()); }

private:
    Clock() = default;
    struct FrozenWait;

    bool _frozen = false;
    QDateTime _frozenAt;
    // Resumed directly (not through the event loop), so after `advance`
    // returns every due wait has already run on to its next step.
    std::multimap<QDateTime, std::coroutine_handle<>> _waiters;
};
