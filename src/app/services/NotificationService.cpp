/*
 * Schedules, cancels and words deadline reminders through a LocalNotifier, one notification per
 * task and offset. init picks a time-zone name that matches the clock's current offset and
 * initializes the notifier; every other operation returns at once until it has. Notification ids
 * come from an FNV-1a hash of the task id, folded to 31 bits and xored with a mixed offset, so
 * they repeat across runs. After a co_await, a QPointer check ends the coroutine if the service
 * was destroyed while suspended.
 */
#include "app/services/NotificationService.h"

#include "platform/Clock.h"
#include "platform/notifications/LocalNotifier.h"
#include "platform/notifications/PlatformNotifier.h"

#include <QPointer>

namespace {

// The name the desktop shows as the sender of the notifications.
const QString appName = QStringLiteral("Velmar");

// Keeps ids within 31 bits, so the int they end up in is never negative.
constexpr quint32 idMask = 0x7FFF'FFFF;

// 32-bit FNV-1a: fixed by its definition, unlike qHash, whose seed changes
// from run to run.
quint32 fnv1a(const QByteArray& bytes) {
    quint32 hash = 2166136261u;
    for (const char byte : bytes) {
        hash ^= static_cast<quint8>(byte);
        hash *= 16777619u;
    }
    return hash;
}

// Mixes the bits of a 31-bit number. Every step (odd multiplier modulo 2^31,
// xor with a right shift) can be undone, so two offsets never mix alike.
quint32 mix31(quint32 value) {
    value &= idMask;
    value = (value * 0x2C1B'3C6Du) & idMask;
    value ^= value >> 12;
    value = (value * 0x297A'2D39u) & idMask;
    value ^= value >> 15;
    return value;
}

} // namespace

// Runs from 0 (at the deadline) to 10080 minutes, one week before it.
const QList<int> NotificationService::standardOffsets = {0,   5,   15,   30,   60,   120,
                                                         360, 720, 1440, 2880, 4320, 10080};

NotificationService& NotificationService::instance() {
    // Lives as long as the process: reminders are scheduled until the very end.
    static NotificationService* service = new NotificationService(createPlatformNotifier());
    return *service;
}

NotificationService::NotificationService(std::unique_ptr<LocalNotifier> plugin, QObject* parent)
    : QObject(parent)
    , _plugin(std::move(plugin)) {}

NotificationService::~NotificationService() = default;

QCoro::Task<> NotificationService::init() {
    if (_initialized)
        co_return;
    const QTimeZone zone(_localTimeZoneName(Clock::instance().now()).toUtf8());
    // A name that the zone database does not accept falls back to UTC.
    _localZone = zone.isValid() ? zone : QTimeZone::utc();
    QPointer<NotificationService> self(this);
    co_await _plugin->initialize(appName);
    if (!self)
        co_return;
    _initialized = true;
}

QCoro::Task<> NotificationService::scheduleReminders(Task task) {
    if (!_initialized)
        co_return;
    QPointer<NotificationService> self(this);
    // Cancelling first clears any earlier reminder at the task's current offsets or at a standard
    // offset before the new ones are set.
    co_await cancelReminders(task.id(), task.reminderMinutesBefore());
    if (!self || !hasReminders(task))
        co_return;
    const QDateTime now = Clock::instance().now().toTimeZone(_localZone);
    const qint64 deadline = task.deadline()->toMSecsSinceEpoch();
    for (const int minutes : task.reminderMinutesBefore()) {
        // Counted on the instant, so a change of summer time on the way moves nothing.
        const QDateTime moment =
            QDateTime::fromMSecsSinceEpoch(deadline - qint64(minutes) * 60'000, _localZone);
        // Offsets whose moment has passed are skipped; one falling exactly at now is still
        // scheduled.
        if (moment < now)
            continue;
        co_await _plugin->schedule(_notificationId(task.id(), minutes), tr("Lembrete de tarefa"),
                                   _buildBody(task.name(), minutes), moment);
        if (!self)
            co_return;
    }
}

QCoro::Task<> NotificationService::cancelReminders(QString taskId, QList<int> offsets) {
    if (!_initialized)
        co_return;
    QPointer<NotificationService> self(this);
    // The standard offsets too: the task may have carried any of them before.
    const QList<int> all = offsets + standardOffsets;
    for (const int minutes : all) {
        co_await _plugin->cancel(_notificationId(taskId, minutes));
        if (!self)
            co_return;
    }
}

QCoro::Task<> NotificationService::cancelAll() {
    if (!_initialized)
        co_return;
    co_await _plugin->cancelAll();
}

QCoro::Task<> NotificationService::rescheduleAll(QList<Task> tasks) {
    if (!_initialized)
        co_return;
    QPointer<NotificationService> self(this);
    co_await _plugin->cancelAll();
    for (const Task& task : tasks) {
        if (!self)
            co_return;
        // Tasks without reminders are skipped, so they end with none after the cancelAll above.
        if (hasReminders(task))
            co_await scheduleReminders(task);
    }
}

QString NotificationService::_localTimeZoneName(const QDateTime& now) {
    const QString fallback = QStringLiteral("UTC");
    if (!now.isValid())
        return fallback;
    // Offsets are compared in milliseconds, and the first database id whose offset at now matches
    // wins, so zones that share an offset but differ in summer-time rules cannot be told apart.
    const qint64 deviceOffsetMs = qint64(now.offsetFromUtc()) * 1000;
    for (const QByteArray& id : QTimeZone::availableTimeZoneIds()) {
        const QTimeZone zone(id);
        if (zone.isValid() && qint64(zone.offsetFromUtc(now)) * 1000 == deviceOffsetMs)
            return QString::fromUtf8(id);
    }
    return fallback;
}

QString NotificationService::_buildBody(const QString& taskName, int minutesBefore) {
    const int m = minutesBefore;
    QString due;
    // For example, 90 gives "vence em 1h30min.", 120 gives "vence em 2h." and 2880 gives "vence em
    // 2 dias."; days are whole, so a leftover under a day is dropped.
    if (m == 0)
        due = tr("vence agora!");
    else if (m < 60)
        due = tr("vence em %1 minutos.").arg(m);
    else if (m == 60)
        due = tr("vence em 1 hora.");
    else if (m < 1440 && m % 60 == 0)
        due = tr("vence em %1h.").arg(m / 60);
    else if (m < 1440)
        due = tr("vence em %1h%2min.").arg(m / 60).arg(m % 60);
    else if (m == 1440)
        due = tr("vence em 1 dia.");
    else
        due = tr("vence em %1 dias.").arg(m / 1440);
    return QLatin1Char('"') + taskName + QStringLiteral("\" ") + due;
}

int NotificationService::_notificationId(const QString& taskId, int minutesBefore) {
    const quint32 task = fnv1a(taskId.toUtf8()) & idMask;
    // mix31 is invertible, so two different non-negative offsets of one task give different values
    // and thus different ids; the task hash is masked so the result fits in 31 bits.
    return static_cast<int>(task ^ mix31(static_cast<quint32>(minutesBefore)));
}

bool NotificationService::hasReminders(const Task& task) {
    // A deadline in the past still counts here; scheduleReminders then skips each moment already
    // gone.
    return task.deadline() && task.deadline()->isValid() && !task.isDone() &&
           !task.reminderMinutesBefore().isEmpty();
}
