/*
 * Keeps scheduled notifications in a map by id, rewrites the schedule file after each change, and
 * shows each one through the D-Bus server once its moment passes. Only the latest wake-up acts: it
 * is set for the earliest waiting moment but at most one minute away, and it calls showDue and
 * then arms the next one. At quit, if systemd was detected, future entries become systemd timers
 * with marker files and carry their unit name. At the next initialize those timers are stopped,
 * and the markers tell which entries still wait. Entries that carry a unit name are skipped both
 * by the wake-up and by showDue.
 */
#include "platform/notifications/FreedesktopNotifier.h"

#include "platform/Clock.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

using namespace std::chrono_literals;

namespace {
// Long waits are cut into steps so that a suspended machine or a changed
// clock delays a notification by at most one step.
constexpr auto longestWait = 60s;
} // namespace

FreedesktopNotifier::FreedesktopNotifier(QString scheduleFile, QDBusConnection bus,
                                         bool useSystemdTimers, QObject* parent)
    : LocalNotifier(parent)
    , _file(std::move(scheduleFile))
    , _bus(std::move(bus))
    , _useSystemdTimers(useSystemdTimers) {
    for (const ScheduleFile::Entry& entry : _file.load())
        _entries.insert(entry.notification.id, entry);
}

FreedesktopNotifier::~FreedesktopNotifier() {
    // Also covers quitting without the aboutToQuit signal; the _handedOver flag keeps a second
    // call from starting timers again.
    handOverToSystemd();
}

QCoro::Task<> FreedesktopNotifier::initialize(QString appName) {
    if (_initialized)
        co_return;
    _initialized = true;
    _appName = appName;
    // Guards the awaits below: the notifier may be destroyed while a coroutine is suspended, so
    // each resume checks for that first.
    QPointer<FreedesktopNotifier> self(this);
    co_await takeBackFromSystemd();
    if (!self)
        co_return;
    // Whatever fell due while the program was closed is shown at once.
    armWakeUp();
    // Only needed when the program quits, so start-up does not wait for it.
    if (_useSystemdTimers)
        detectSystemd();
}

QCoro::Task<> FreedesktopNotifier::detectSystemd() {
    QPointer<FreedesktopNotifier> self(this);
    auto timers = co_await SystemdTimers::detect(SystemdTimers::unitPrefix(_file.path()));
    if (!self || !timers)
        co_return;
    _systemd = std::move(timers);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &FreedesktopNotifier::handOverToSystemd);
}

QCoro::Task<> FreedesktopNotifier::schedule(int id, QString title, QString body, QDateTime when) {
    if (!when.isValid())
        throw NotifierException("a notification needs a valid moment");
    // An existing id is replaced, including its unit name; before initialize the entry is only
    // saved and waits for the first wake-up.
    _entries.insert(id, ScheduleFile::Entry{ScheduledNotification{id, title, body, when}, {}});
    save();
    if (_initialized)
        armWakeUp();
    co_return;
}

QCoro::Task<> FreedesktopNotifier::cancel(int id) {
    // Only an actual removal rewrites the file; the armed wake-up is left as it is.
    if (_entries.remove(id) > 0)
        save();
    co_return;
}

QCoro::Task<> FreedesktopNotifier::cancelAll() {
    _entries.clear();
    save();
    co_return;
}

QCoro::Task<QList<ScheduledNotification>> FreedesktopNotifier::pending() {
    QList<ScheduledNotification> list;
    for (const ScheduleFile::Entry& entry : std::as_const(_entries))
        list << entry.notification;
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a.when < b.when; });
    co_return list;
}

// Timers handed to systemd at the last exit are stopped; a notification whose
// marker is gone was shown by its timer and is done.
QCoro::Task<> FreedesktopNotifier::takeBackFromSystemd() {
    const bool anyHandedOver = std::any_of(_entries.cbegin(), _entries.cend(),
                                           [](const auto& e) { return !e.timerUnit.isEmpty(); });
    if (!anyHandedOver)
        co_return;
    QPointer<FreedesktopNotifier> self(this);
    // Stopped first, so no timer can fire between the look at its marker and
    // the program taking the notification back.
    co_await SystemdTimers::stopAll(SystemdTimers::unitPrefix(_file.path()));
    if (!self)
        co_return;
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (it->timerUnit.isEmpty()) {
            ++it;
            continue;
        }
        const QString marker = markerPath(it->timerUnit);
        if (!QFile::exists(marker)) {
            it = _entries.erase(it);
            continue;
        }
        // A marker still present means its timer never fired, so removing it and clearing the unit
        // name returns the entry to the wake-up.
        QFile::remove(marker);
        it->timerUnit.clear();
        ++it;
    }
    save();
}

void FreedesktopNotifier::handOverToSystemd() {
    if (!_systemd || _handedOver)
        return;
    _handedOver = true;
    const QDateTime now = Clock::instance().now();
    // Creates the marker folder beside the schedule file; markerPath with an empty unit gives the
    // folder itself.
    QDir().mkpath(markerPath(QString()));
    for (ScheduleFile::Entry& entry : _entries) {
        // Past-due entries get no unit name, so the next start shows them at once.
        if (entry.notification.when <= now)
            continue;
        const QString unit = _systemd->unitName(entry.notification.id);
        QFile marker(markerPath(unit));
        if (!marker.open(QIODevice::WriteOnly))
            continue;
        marker.close();
        // An entry whose marker or timer cannot be created stays without a unit name and is shown
        // at the next start.
        if (_systemd->start(unit, entry.notification, _appName, marker.fileName()))
            entry.timerUnit = unit;
        else
            marker.remove();
    }
    save();
}

QCoro::Task<> FreedesktopNotifier::showDue() {
    const QDateTime now = Clock::instance().now();
    QList<ScheduledNotification> due;
    for (auto it = _entries.begin(); it != _entries.end();) {
        // Handed-over entries are never shown here, even when due.
        if (it->timerUnit.isEmpty() && it->notification.when <= now) {
            due << it->notification;
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
    if (due.isEmpty())
        co_return;
    // Forgotten before it is shown: a crash while showing never repeats it.
    save();
    std::stable_sort(due.begin(), due.end(),
                     [](const auto& a, const auto& b) { return a.when < b.when; });
    QPointer<FreedesktopNotifier> self(this);
    // Shown one by one, earliest first; a refused one is logged and the rest are still shown.
    for (const ScheduledNotification& notification : due) {
        try {
            co_await _bus.notify(_appName, notification.title, notification.body);
        } catch (const NotifierException& e) {
            qWarning().noquote() << "Notifications: a reminder could not be shown:" << e.what();
        }
        if (!self)
            co_return;
    }
}

void FreedesktopNotifier::armWakeUp() {
    QDateTime earliest;
    for (const ScheduleFile::Entry& entry : std::as_const(_entries)) {
        if (entry.timerUnit.isEmpty() &&
            (!earliest.isValid() || entry.notification.when < earliest))
            earliest = entry.notification.when;
    }
    if (!earliest.isValid())
        return;
    const QDateTime now = Clock::instance().now();
    // Example: with the earliest entry ten minutes away, the target is one minute from now; an
    // entry already due gives a target in the past and a zero delay.
    const QDateTime target = std::min(earliest, now.addSecs(longestWait.count()));
    // A wake-up already armed for this target or earlier is kept, since it re-arms itself after
    // showing.
    if (_wakeAt.isValid() && _wakeAt <= target)
        return;
    _wakeAt = target;
    const auto delay = std::chrono::milliseconds(std::max<qint64>(0, now.msecsTo(target)));
    // Runs on by itself; it ends early when a newer wake-up replaces it.
    wakeUpAfter(++_wakeGeneration, delay);
}

QCoro::Task<> FreedesktopNotifier::wakeUpAfter(quint64 generation,
                                               std::chrono::milliseconds delay) {
    QPointer<FreedesktopNotifier> self(this);
    co_await Clock::instance().wait(delay);
    // A newer armWakeUp has raised the generation, so this one ends without acting.
    if (!self || generation != _wakeGeneration)
        co_return;
    _wakeAt = QDateTime();
    co_await showDue();
    if (!self)
        co_return;
    armWakeUp();
}

void FreedesktopNotifier::save() {
    _file.save(_entries.values());
}

QString FreedesktopNotifier::markerPath(const QString& unit) const {
    return QFileInfo(_file.path()).absolutePath() + QStringLiteral("/reminder-timers/") + unit;
}
