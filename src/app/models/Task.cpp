/*
 * Converts a Task between its stored Fields, the backend row form and a local map, and makes
 * changed copies. copyWith copies the fields and applies each member set in Changes. toSupabase
 * writes UTC text under backend column names. fromSupabase reads those columns back through
 * RowReader, supplying defaults for optional ones. toMap and toJson write local-time text under
 * the app's own key names.
 */
#include "app/models/Task.h"

#include "app/models/IsoDateTime.h"
#include "app/models/RowReader.h"
#include "platform/Clock.h"

#include <utility>

using nlohmann::ordered_json;

namespace {

ordered_json textOrNull(const std::optional<QString>& text) {
    // No value is written as JSON null.
    return text ? ordered_json(text->toStdString()) : ordered_json();
}

ordered_json utcTextOrNull(const QDateTime& moment) {
    const QString text = IsoDateTime::toUtcText(moment);
    // An invalid moment, or one whose year lies outside 0 to 9999, yields empty text from
    // IsoDateTime and is written as null.
    return text.isEmpty() ? ordered_json() : ordered_json(text.toStdString());
}

ordered_json localTextOrNull(const QDateTime& moment) {
    const QString text = IsoDateTime::toLocalText(moment);
    // Same rule as utcTextOrNull, but in local time without a zone.
    return text.isEmpty() ? ordered_json() : ordered_json(text.toStdString());
}

ordered_json subtaskMaps(const QList<Subtask>& subtasks) {
    ordered_json maps = ordered_json::array();
    for (const Subtask& subtask : subtasks)
        maps.push_back(subtask.toMap());
    return maps;
}

ordered_json integers(const QList<int>& values) {
    ordered_json array = ordered_json::array();
    for (int value : values)
        array.push_back(value);
    return array;
}

} // namespace

Task::Task(Fields fields)
    : _f(std::move(fields)) {}

Task Task::copyWith(const Changes& changes) const {
    Fields f = _f;
    if (changes.name)
        f.name = *changes.name;
    if (changes.status)
        f.status = *changes.status;
    // The optional is assigned whole, since only a set value reaches here.
    if (changes.deadline)
        f.deadline = changes.deadline;
    // Applied after the setter, so setting and clearing the deadline together leaves no deadline;
    // the same ordering holds for the two identifiers below.
    if (changes.clearDeadline)
        f.deadline.reset();
    if (changes.priority)
        f.priority = *changes.priority;
    if (changes.notes)
        f.notes = *changes.notes;
    if (changes.category)
        f.category = *changes.category;
    if (changes.manualOrder)
        f.manualOrder = *changes.manualOrder;
    if (changes.subtasks)
        f.subtasks = *changes.subtasks;
    if (changes.reminderMinutesBefore)
        f.reminderMinutesBefore = *changes.reminderMinutesBefore;
    if (changes.linkedConversationId)
        f.linkedConversationId = changes.linkedConversationId;
    if (changes.clearLinkedConversation)
        f.linkedConversationId.reset();
    if (changes.googleCalendarEventId)
        f.googleCalendarEventId = changes.googleCalendarEventId;
    if (changes.clearGoogleCalendarEventId)
        f.googleCalendarEventId.reset();
    if (changes.syncToGoogleCalendar)
        f.syncToGoogleCalendar = *changes.syncToGoogleCalendar;
    // Done last, from the shared Clock, so any change, including to status, can stamp the moment
    // it was made.
    if (changes.touchModified)
        f.lastModified = Clock::instance().now();
    return Task(std::move(f));
}

// A plain copy, since an empty Changes alters nothing.
Task Task::copyWith() const {
    return copyWith(Changes{});
}

ordered_json Task::toSupabase(const QString& userId) const {
    ordered_json row = ordered_json::object();
    // An unsaved task sends no id column at all.
    if (_f.id != kUnsavedId)
        row["id"] = _f.id.toStdString();
    row["user_id"] = userId.toStdString();
    row["title"] = _f.name.toStdString();
    // Empty notes are written as null, unlike toMap, which writes the empty text.
    row["notes"] = _f.notes.isEmpty() ? ordered_json() : ordered_json(_f.notes.toStdString());
    row["deadline"] = _f.deadline ? utcTextOrNull(*_f.deadline) : ordered_json();
    row["priority"] = _f.priority;
    row["category"] = _f.category.toStdString();
    row["completed"] = isDone();
    // Completing refreshes lastModified, so it is the moment of completion.
    row["completed_at"] = isDone() ? utcTextOrNull(_f.lastModified) : ordered_json();
    row["sort_order"] = _f.manualOrder;
    row["updated_at"] = utcTextOrNull(_f.lastModified);
    row["subtasks"] = subtaskMaps(_f.subtasks);
    row["linked_conversation_id"] = textOrNull(_f.linkedConversationId);
    // Always an array, empty when there are no reminders.
    row["reminder_minutes_before"] = integers(_f.reminderMinutesBefore);
    row["google_calendar_event_id"] = textOrNull(_f.googleCalendarEventId);
    row["sync_to_google_calendar"] = _f.syncToGoogleCalendar;
    return row;
}

Task Task::fromSupabase(const ordered_json& row) {
    const RowReader reader(row);
    // The category is a name the lists are keyed by, so it is never empty.
    QString category = reader.optionalText("category").value_or(kDefaultCategory);
    if (category.isEmpty())
        category = kDefaultCategory;
    // id, title, created_at and updated_at are required and throw when missing. Other columns
    // default: not done, default priority, order 0, and calendar sync on. Subtasks or reminders
    // held as text that fails to decode become an empty list. A bad element in a real array fails
    // the row, and lenientList adds the column name to the error that toInt raises with an empty
    // column.
    return Task(Fields{
        .id = reader.requiredText("id"),
        .name = reader.requiredText("title"),
        .status = reader.optionalBool("completed").value_or(false) ? TaskStatus::Done
                                                                   : TaskStatus::Pending,
        .deadline = reader.optionalDateTime("deadline"),
        .priority = reader.optionalInt("priority").value_or(kDefaultPriority),
        .notes = reader.optionalText("notes").value_or(QString()),
        .category = std::move(category),
        .manualOrder = reader.optionalInt("sort_order").value_or(0),
        .dateAdded = reader.requiredDateTime("created_at"),
        .lastModified = reader.requiredDateTime("updated_at"),
        .subtasks = reader.lenientList<Subtask>("subtasks", &Subtask::fromMap),
        .linkedConversationId = reader.optionalText("linked_conversation_id"),
        .reminderMinutesBefore = reader.lenientList<int>(
            "reminder_minutes_before",
            [](const ordered_json& value) { return RowReader::toInt(value, QString()); }),
        .googleCalendarEventId = reader.optionalText("google_calendar_event_id"),
        .syncToGoogleCalendar = reader.optionalBool("sync_to_google_calendar").value_or(true),
    });
}

// Keys follow the app's own names, status is written as the enum's integer, and times are written
// as local text without a zone.
ordered_json Task::toMap() const {
    return {
        {"id", _f.id.toStdString()},
        {"name", _f.name.toStdString()},
        {"status", static_cast<int>(_f.status)},
        {"deadline", _f.deadline ? localTextOrNull(*_f.deadline) : ordered_json()},
        {"priority", _f.priority},
        {"notes", _f.notes.toStdString()},
        {"category", _f.category.toStdString()},
        {"manualOrder", _f.manualOrder},
        {"dateAdded", localTextOrNull(_f.dateAdded)},
        {"lastModified", localTextOrNull(_f.lastModified)},
        {"subtasks", subtaskMaps(_f.subtasks)},
        {"linkedConversationId", textOrNull(_f.linkedConversationId)},
        {"reminderMinutesBefore", integers(_f.reminderMinutesBefore)},
        {"googleCalendarEventId", textOrNull(_f.googleCalendarEventId)},
        {"syncToGoogleCalendar", _f.syncToGoogleCalendar},
    };
}

// Dumps compact JSON (indent -1) without escaping non-ASCII characters.
QString Task::toJson() const {
    // Replace rather than throw on text that is not valid UTF-8.
    return QString::fromStdString(
        toMap().dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}
