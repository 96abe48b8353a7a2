/*
 * Pure list operations for editing a task's subtasks: each function copies the list it is given,
 * changes the copy and returns it, so the caller swaps in the result. An index out of range gives
 * back an unchanged copy. newId makes identifiers unique within the list, and forView turns the
 * rows into maps the view can read.
 */
#include "app/screens/TaskEditSubtasks.h"

#include <QHash>
#include <QVariantMap>

#include <algorithm>

QString TaskEditSubtasks::newId(const QList<Subtask>& list, const QString& title,
                                const QDateTime& now) {
    // Masking clears the top bit, so the printed hash never carries a minus sign.
    const QString hash = QString::number(qHash(title) & 0x7fffffffffffffffULL);
    // Milliseconds times 1000 give microseconds ending in three zeros, which leaves room for the
    // loop below to count up; 1700000000123 ms becomes 1700000000123000.
    qint64 micros = now.toMSecsSinceEpoch() * 1000;
    const auto taken = [&list](const QString& id) {
        return std::any_of(list.begin(), list.end(),
                           [&id](const Subtask& subtask) { return subtask.id() == id; });
    };
    // Two rows with one title added within the same millisecond would
    // otherwise share an identifier, and ticking one would tick both.
    QString id = QString::number(micros) + u'_' + hash;
    // Each clash moves the count on by one: a list that already holds 1700000000123000_h gets
    // 1700000000123001_h.
    while (taken(id))
        id = QString::number(++micros) + u'_' + hash;
    return id;
}

QList<Subtask> TaskEditSubtasks::added(const QList<Subtask>& list, const QString& title,
                                       const QDateTime& now) {
    QList<Subtask> result = list;
    // The identifier is checked against the original list, which holds the same rows as result
    // before the append.
    result.append(Subtask(newId(list, title, now), title, false));
    return result;
}

QList<Subtask> TaskEditSubtasks::toggled(const QList<Subtask>& list, int index) {
    QList<Subtask> result = list;
    if (index >= 0 && index < result.size())
        result[index] = result[index].copyWith(!result[index].done());
    return result;
}

QList<Subtask> TaskEditSubtasks::removed(const QList<Subtask>& list, int index) {
    QList<Subtask> result = list;
    if (index >= 0 && index < result.size())
        result.removeAt(index);
    return result;
}

QList<Subtask> TaskEditSubtasks::moved(const QList<Subtask>& list, int from, int to) {
    QList<Subtask> result = list;
    if (from < 0 || from >= result.size())
        return result;
    // Clamping maps any drop position into 0..size(); size() means below the last row.
    to = std::clamp(to, 0, static_cast<int>(result.size()));
    // Taking the row out shifts every later row down by one, so a drop below it moves back one
    // place: for [A,B,C], moving 0 to 3 gives 2 and [B,C,A], moving 0 to 2 gives 1 and [B,A,C],
    // and moving 1 to 2 leaves the order as it was.
    if (to > from)
        --to;
    const Subtask item = result.takeAt(from);
    result.insert(to, item);
    return result;
}

int TaskEditSubtasks::doneCount(const QList<Subtask>& list) {
    return static_cast<int>(
        std::count_if(list.begin(), list.end(), [](const Subtask& s) { return s.done(); }));
}

QVariantList TaskEditSubtasks::forView(const QList<Subtask>& list) {
    QVariantList rows;
    for (const Subtask& subtask : list)
        rows.append(QVariantMap{{QStringLiteral("id"), subtask.id()},
                                {QStringLiteral("title"), subtask.title()},
                                {QStringLiteral("done"), subtask.done()}});
    return rows;
}
