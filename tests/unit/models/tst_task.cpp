/*
 * Checks how Task converts between a stored row (fromSupabase and toSupabase), its map form (toMap
 * and toJson), and copies made with copyWith. fullRow and sampleTask describe the same task, one
 * as a row and one as fields. rowWith and the change callbacks vary one thing at a time. Reading
 * is lenient for some columns and throws RowFormatError naming the column for others. Times assume
 * a zone three hours behind UTC. copyWith tests freeze the Clock, and cleanup unfreezes it after
 * each test.
 */
#include "app/models/RowFormatError.h"
#include "app/models/Task.h"
#include "platform/Clock.h"

#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using nlohmann::ordered_json;

namespace {

// Compact dump with no spaces, so two JSON values compare as text.
QString dump(const ordered_json& value) {
    return QString::fromStdString(value.dump());
}

// JSON in these tests is written with single quotes, so it needs no escapes.
ordered_json json(const QString& singleQuoted) {
    // Every single quote becomes a double quote, so a test string can hold no apostrophe inside a
    // value. The copy is needed because replace changes the string in place and the parameter is
    // const. Invalid JSON makes parse throw.
    return ordered_json::parse(QString(singleQuoted).replace(u'\'', u'"').toStdString());
}

// Reparses and dumps, so expected text written with spaces compares equal to the compact output of
// dump.
QString normalized(const QString& singleQuoted) {
    return dump(json(singleQuoted));
}

// The JSON of a text value that holds `singleQuoted` as compact JSON.
QString asText(const QString& singleQuoted) {
    // Wraps the compact JSON in a JSON string. For example "[10, 60]" becomes the string value
    // "[10,60]", which imitates columns that arrive as text instead of as arrays.
    return dump(ordered_json(json(singleQuoted).dump()));
}

// A stored row with every column set, as a query would return it.
ordered_json fullRow() {
    // Times are in UTC: 18:00Z, 12:00Z and 12:00:00.123456 match 15:00, 09:00 and 09:00:00.123
    // local in sampleTask. completed is false, so the read task is Pending, not Done.
    return json(u"{'id': 'b1c2', 'user_id': 'u1', 'title': 'Relatório', 'notes': 'ver números',"
                u" 'deadline': '2025-03-04T18:00:00.000Z', 'priority': 4, 'category': 'Trabalho',"
                u" 'completed': false, 'completed_at': null, 'sort_order': 3,"
                u" 'created_at': '2025-03-01T12:00:00.000Z',"
                u" 'updated_at': '2025-03-02T12:00:00.123456+00:00',"
                u" 'subtasks': [{'id': 's1', 'title': 'Rascunho', 'done': true},"
                u"              {'id': 's2', 'title': 'Revisão', 'done': false}],"
                u" 'linked_conversation_id': 'c9', 'reminder_minutes_before': [10, 60],"
                u" 'google_calendar_event_id': 'ev7', 'sync_to_google_calendar': false}"_s);
}

QDateTime local(int y, int mo, int d, int h, int mi, int ms = 0) {
    // A local wall-clock time with optional milliseconds. Seconds are always zero.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, 0, ms), Qt::LocalTime);
}

// A done task with every field set; its deadline is 15:00 local (UTC-3).
Task sampleTask(const std::function<void(Task::Fields&)>& change = {}) {
    // The default task is Done. The optional callback edits the fields before the Task is built,
    // which lets each test derive a variant from one full set of values.
    Task::Fields fields{
        .id = u"b1c2"_s,
        .name = u"Relatório"_s,
        .status = TaskStatus::Done,
        .deadline = local(2025, 3, 4, 15, 0),
        .priority = 4,
        .notes = u"ver números"_s,
        .category = u"Trabalho"_s,
        .manualOrder = 3,
        .dateAdded = local(2025, 3, 1, 9, 0),
        .lastModified = local(2025, 3, 2, 9, 0, 123),
        .subtasks = {Subtask(u"s1"_s, u"Rascunho"_s, true), Subtask(u"s2"_s, u"Revisão"_s)},
        .linkedConversationId = u"c9"_s,
        .reminderMinutesBefore = {10, 60},
        .googleCalendarEventId = u"ev7"_s,
        .syncToGoogleCalendar = false,
    };
    if (change)
        change(fields);
    return Task(std::move(fields));
}

// Sets a column to the JSON in `valueText`, or removes it when that is empty.
ordered_json rowWith(const QString& column, const QString& valueText) {
    ordered_json row = fullRow();
    // An empty valueText removes the key entirely, which differs from setting it to JSON null.
    if (valueText.isEmpty())
        row.erase(column.toStdString());
    else
        row[column.toStdString()] = json(valueText);
    return row;
}

} // namespace

// Runs with TZ=America/Sao_Paulo (UTC-3).
class TestTask : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function, so a clock frozen by copyWithAppliesChangesAndFlags does not
    // affect later tests.
    void cleanup() { Clock::instance().unfreeze(); }

    void readsEveryColumnOfAFullRow() {
        // Compares the map forms, so every read field must equal sampleTask's. The status is
        // Pending because the row's completed is false.
        QCOMPARE(Task::fromSupabase(fullRow()).toJson(),
                 sampleTask([](Task::Fields& f) { f.status = TaskStatus::Pending; }).toJson());
    }

    // Each row changes one column, then reads one key of toMap() and compares it with the expected
    // JSON.
    void readsMissingNullAndLenientColumns_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value"); // JSON; empty removes the column
        QTest::addColumn<QString>("mapKey");
        QTest::addColumn<QString>("expected"); // JSON of the map value

        // Defaults for a missing or null column: priority 2, category "Geral" (also for empty
        // text), manualOrder 0, sync true, status 0 and notes "". A true completed gives status 2.
        // Priority 9 is kept, not clamped.
        QTest::newRow("priority missing") << u"priority"_s << u""_s << u"priority"_s << u"2"_s;
        QTest::newRow("priority null") << u"priority"_s << u"null"_s << u"priority"_s << u"2"_s;
        QTest::newRow("priority not clamped") << u"priority"_s << u"9"_s << u"priority"_s << u"9"_s;
        QTest::newRow("category missing")
            << u"category"_s << u""_s << u"category"_s << u"'Geral'"_s;
        QTest::newRow("category empty")
            << u"category"_s << u"''"_s << u"category"_s << u"'Geral'"_s;
        QTest::newRow("sort_order missing")
            << u"sort_order"_s << u""_s << u"manualOrder"_s << u"0"_s;
        QTest::newRow("sync missing")
            << u"sync_to_google_calendar"_s << u""_s << u"syncToGoogleCalendar"_s << u"true"_s;
        QTest::newRow("sync null")
            << u"sync_to_google_calendar"_s << u"null"_s << u"syncToGoogleCalendar"_s << u"true"_s;
        QTest::newRow("completed missing") << u"completed"_s << u""_s << u"status"_s << u"0"_s;
        QTest::newRow("completed null") << u"completed"_s << u"null"_s << u"status"_s << u"0"_s;
        QTest::newRow("completed true") << u"completed"_s << u"true"_s << u"status"_s << u"2"_s;
        QTest::newRow("notes null") << u"notes"_s << u"null"_s << u"notes"_s << u"''"_s;
        QTest::newRow("deadline missing") << u"deadline"_s << u""_s << u"deadline"_s << u"null"_s;
        // 20:00 at +05 is 15:00Z, which is 12:00 local at UTC-3. The map form writes that local
        // time with no zone.
        QTest::newRow("deadline with offset") << u"deadline"_s << u"'2025-03-04 20:00:00+05'"_s
                                              << u"deadline"_s << u"'2025-03-04T12:00:00.000'"_s;
        QTest::newRow("linked conversation null")
            << u"linked_conversation_id"_s << u"null"_s << u"linkedConversationId"_s << u"null"_s;
        QTest::newRow("calendar event missing")
            << u"google_calendar_event_id"_s << u""_s << u"googleCalendarEventId"_s << u"null"_s;

        // A done value of null reads as false. Subtasks given as JSON text are parsed. Text that
        // is not JSON, holds an object, or holds one malformed element gives an empty list, even
        // when other elements are good.
        const QString oneSubtask = u"[{'id':'a','title':'x','done':false}]"_s;
        QTest::newRow("subtask done null")
            << u"subtasks"_s << u"[{'id':'a','title':'x','done':null}]"_s << u"subtasks"_s
            << oneSubtask;
        QTest::newRow("subtasks as JSON text")
            << u"subtasks"_s << asText(u"[{'id':'a','title':'x'}]"_s) << u"subtasks"_s
            << oneSubtask;
        QTest::newRow("subtasks text not JSON")
            << u"subtasks"_s << u"'não é json'"_s << u"subtasks"_s << u"[]"_s;
        QTest::newRow("subtasks text holds an object")
            << u"subtasks"_s << asText(u"{'id':'a'}"_s) << u"subtasks"_s << u"[]"_s;
        QTest::newRow("subtasks text with a wrong element")
            << u"subtasks"_s << asText(u"[{'id':'a','title':'x'},{'id':1,'title':'y'}]"_s)
            << u"subtasks"_s << u"[]"_s;
        QTest::newRow("subtasks empty text")
            << u"subtasks"_s << u"''"_s << u"subtasks"_s << u"[]"_s;
        QTest::newRow("subtasks a number") << u"subtasks"_s << u"42"_s << u"subtasks"_s << u"[]"_s;
        QTest::newRow("subtasks missing") << u"subtasks"_s << u""_s << u"subtasks"_s << u"[]"_s;
        // Reminders given as text are parsed. A fraction inside that text drops the whole list,
        // and null gives an empty list. A real array with a fraction throws instead, as the reject
        // rows below show.
        QTest::newRow("reminders as JSON text")
            << u"reminder_minutes_before"_s << asText(u"[10, 60]"_s) << u"reminderMinutesBefore"_s
            << u"[10,60]"_s;
        QTest::newRow("reminders text with a fraction")
            << u"reminder_minutes_before"_s << asText(u"[10, 1.5]"_s) << u"reminderMinutesBefore"_s
            << u"[]"_s;
        QTest::newRow("reminders null")
            << u"reminder_minutes_before"_s << u"null"_s << u"reminderMinutesBefore"_s << u"[]"_s;
    }
    void readsMissingNullAndLenientColumns() {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QString, mapKey);
        QFETCH(QString, expected);
        const Task task = Task::fromSupabase(rowWith(column, value));
        QCOMPARE(dump(task.toMap()[mapKey.toStdString()]), normalized(expected));
        // Checks that the changed column did not stop the rest of the row from being read.
        QCOMPARE(task.name(), u"Relatório"_s); // the rest of the row is still read
    }

    // Each row must make fromSupabase throw RowFormatError. An empty column means the value
    // replaces the whole row.
    void rejectsRowsWithABadColumn_data() {
        QTest::addColumn<QString>("column"); // empty: `value` is the whole row
        QTest::addColumn<QString>("value");  // JSON; empty removes the column

        QTest::newRow("row is an array") << u""_s << u"[]"_s;
        QTest::newRow("id missing") << u"id"_s << u""_s;
        QTest::newRow("id a number") << u"id"_s << u"5"_s;
        QTest::newRow("title null") << u"title"_s << u"null"_s;
        QTest::newRow("created_at missing") << u"created_at"_s << u""_s;
        // A date column must hold parseable date text. Numbers, words and empty text are all
        // rejected. A missing deadline is allowed, but an empty one is not.
        QTest::newRow("created_at a number") << u"created_at"_s << u"1741000000"_s;
        QTest::newRow("updated_at not a date") << u"updated_at"_s << u"'ontem'"_s;
        QTest::newRow("deadline not a date") << u"deadline"_s << u"'amanhã'"_s;
        QTest::newRow("deadline empty text") << u"deadline"_s << u"''"_s;
        // Integer columns accept only JSON integers that fit in an int. 2.0, the text "2", and
        // 10000000000 are all rejected.
        QTest::newRow("priority 2.0") << u"priority"_s << u"2.0"_s;
        QTest::newRow("priority text") << u"priority"_s << u"'2'"_s;
        QTest::newRow("priority beyond int") << u"priority"_s << u"10000000000"_s;
        QTest::newRow("sort_order a boolean") << u"sort_order"_s << u"true"_s;
        // Boolean columns accept only JSON booleans. The text "true", 1 and 0 are all rejected.
        QTest::newRow("completed text") << u"completed"_s << u"'true'"_s;
        QTest::newRow("completed 1") << u"completed"_s << u"1"_s;
        QTest::newRow("sync 0") << u"sync_to_google_calendar"_s << u"0"_s;
        QTest::newRow("notes a number") << u"notes"_s << u"3"_s;
        QTest::newRow("category a boolean") << u"category"_s << u"false"_s;
        QTest::newRow("linked conversation a number") << u"linked_conversation_id"_s << u"7"_s;
        QTest::newRow("calendar event an object") << u"google_calendar_event_id"_s << u"{}"_s;
        QTest::newRow("subtask not an object") << u"subtasks"_s << u"[1]"_s;
        QTest::newRow("subtask without id") << u"subtasks"_s << u"[{'title':'x'}]"_s;
        QTest::newRow("subtask done as text")
            << u"subtasks"_s << u"[{'id':'a','title':'x','done':'yes'}]"_s;
        // In a real array each reminder must be an integer. This is stricter than the text form,
        // which falls back to an empty list.
        QTest::newRow("reminder a fraction") << u"reminder_minutes_before"_s << u"[10, 1.5]"_s;
        QTest::newRow("reminder text") << u"reminder_minutes_before"_s << u"[\"10\"]"_s;
    }
    void rejectsRowsWithABadColumn() {
        QFETCH(QString, column);
        QFETCH(QString, value);
        // A whole-row case parses value as the row itself. Otherwise fullRow is changed in one
        // column.
        const ordered_json row = column.isEmpty() ? json(value) : rowWith(column, value);
        // Reaching QFAIL means the row was read. The error must name the same column, or none for
        // the whole-row case, and its message must quote that name in double quotes.
        try {
            (void)Task::fromSupabase(row);
            QFAIL("the row was read");
        } catch (const RowFormatError& error) {
            QCOMPARE(error.column(), column);
            if (!column.isEmpty())
                QVERIFY2(QString::fromUtf8(error.what()).contains(u'"' + column + u'"'),
                         error.what());
        }
    }

    void writesTheFullRow() {
        // 15:00 local in a zone three hours behind UTC goes out as 18:00Z; a done
        // task stamps completed_at with its last change.
        QCOMPARE(dump(sampleTask().toSupabase(u"u1"_s)),
                 normalized(
                     u"{'id':'b1c2','user_id':'u1','title':'Relatório','notes':'ver números',"
                     u"'deadline':'2025-03-04T18:00:00.000Z','priority':4,'category':'Trabalho',"
                     u"'completed':true,'completed_at':'2025-03-02T12:00:00.123Z','sort_order':3,"
                     u"'updated_at':'2025-03-02T12:00:00.123Z','subtasks':[{'id':'s1',"
                     u"'title':'Rascunho','done':true},{'id':'s2','title':'Revisão','done':false}],"
                     u"'linked_conversation_id':'c9','reminder_minutes_before':[10,60],"
                     u"'google_calendar_event_id':'ev7','sync_to_google_calendar':false}"_s));
    }

    // Each row gives a task to write and the task expected after reading that row back.
    void writtenRowReadsBack_data() {
        QTest::addColumn<Task>("task");
        QTest::addColumn<Task>("readBack");

        QTest::newRow("every field") << sampleTask() << sampleTask();
        const auto inProgress = [](Task::Fields& f) { f.status = TaskStatus::InProgress; };
        // The row has no in-progress state, since completed is false for anything not done. An
        // in-progress task therefore comes back Pending.
        QTest::newRow("in progress comes back pending")
            << sampleTask(inProgress)
            << sampleTask([](Task::Fields& f) { f.status = TaskStatus::Pending; });
        // Empties every optional field so the round trip also covers null and empty columns.
        const auto bare = [](Task::Fields& f) {
            f.deadline.reset();
            f.notes.clear();
            f.subtasks.clear();
            f.linkedConversationId.reset();
            f.reminderMinutesBefore.clear();
            f.googleCalendarEventId.reset();
        };
        QTest::newRow("no optional values") << sampleTask(bare) << sampleTask(bare);
    }
    void writtenRowReadsBack() {
        QFETCH(Task, task);
        QFETCH(Task, readBack);
        // toSupabase writes no created_at, while fromSupabase rejects a row without it. The next
        // line adds the value that fullRow also uses.
        ordered_json row = task.toSupabase(u"u1"_s);
        row["created_at"] = "2025-03-01T12:00:00.000Z"; // set by the backend on insert
        const Task read = Task::fromSupabase(row);
        // Checks both the map form and operator==, so a field left out of toJson would still be
        // caught by the equality check.
        QCOMPARE(read.toJson(), readBack.toJson());
        QVERIFY(read == readBack);
    }

    // Each row gives a task and the JSON expected in four columns of its written row.
    void writesStatusIdAndNotesRules_data() {
        QTest::addColumn<Task>("task");
        QTest::addColumn<QString>("id");          // JSON; empty: no "id" key
        QTest::addColumn<QString>("notes");       // JSON
        QTest::addColumn<QString>("completed");   // JSON
        QTest::addColumn<QString>("completedAt"); // JSON

        const QString updatedAt = u"'2025-03-02T12:00:00.123Z'"_s;
        // The unsaved id writes no id key at all. Empty notes write null. Pending writes completed
        // false with a null completed_at.
        QTest::newRow("unsaved pending, no notes") << sampleTask([](Task::Fields& f) {
            f.id = Task::kUnsavedId;
            f.status = TaskStatus::Pending;
            f.notes.clear();
        }) << u""_s << u"null"_s << u"false"_s << u"null"_s;
        QTest::newRow("in progress")
            << sampleTask([](Task::Fields& f) { f.status = TaskStatus::InProgress; }) << u"'b1c2'"_s
            << u"'ver números'"_s << u"false"_s << u"null"_s;
        // A done task writes completed true, and completed_at equal to updated_at, taken from
        // lastModified.
        QTest::newRow("done") << sampleTask() << u"'b1c2'"_s << u"'ver números'"_s << u"true"_s
                              << updatedAt;
    }
    void writesStatusIdAndNotesRules() {
        QFETCH(Task, task);
        QFETCH(QString, id);
        QFETCH(QString, notes);
        QFETCH(QString, completed);
        QFETCH(QString, completedAt);
        const ordered_json row = task.toSupabase(u"u1"_s);
        QCOMPARE(row.contains("id") ? dump(row["id"]) : QString(),
                 id.isEmpty() ? id : normalized(id));
        QCOMPARE(dump(row["notes"]), normalized(notes));
        QCOMPARE(dump(row["completed"]), normalized(completed));
        QCOMPARE(dump(row["completed_at"]), normalized(completedAt));
        // created_at is never written, whatever the task.
        QVERIFY(!row.contains("created_at"));
    }

    // Each row gives a Changes value and the task expected from copying sampleTask with it.
    void copyWithAppliesChangesAndFlags_data() {
        QTest::addColumn<Task::Changes>("changes");
        QTest::addColumn<Task>("expected");

        const QDateTime now = local(2025, 3, 10, 9, 0);
        // Builds the expected task with lastModified set to the frozen clock time and then applies
        // the row's other edits.
        const auto touched = [now](const std::function<void(Task::Fields&)>& change) {
            return sampleTask([&](Task::Fields& f) {
                f.lastModified = now;
                if (change)
                    change(f);
            });
        };
        // An empty Changes still moves lastModified to the clock's time. Only touchModified =
        // false leaves the copy equal to the original.
        QTest::newRow("nothing: only lastModified moves") << Task::Changes{} << touched({});
        QTest::newRow("touchModified false: an equal task")
            << Task::Changes{.touchModified = false} << sampleTask();
        // A clear flag wins over a new value given in the same Changes: the deadline is reset, not
        // set to now.
        QTest::newRow("clearDeadline beats deadline")
            << Task::Changes{.deadline = now, .clearDeadline = true}
            << touched([](Task::Fields& f) { f.deadline.reset(); });
        QTest::newRow("new deadline") << Task::Changes{.deadline = now}
                                      << touched([now](Task::Fields& f) { f.deadline = now; });
        QTest::newRow("clearLinkedConversation beats a new link")
            << Task::Changes{.linkedConversationId = u"c10"_s, .clearLinkedConversation = true}
            << touched([](Task::Fields& f) { f.linkedConversationId.reset(); });
        // Clears the calendar event id while touchModified = false keeps the old lastModified.
        QTest::newRow("clearGoogleCalendarEventId, lastModified kept")
            << Task::Changes{.clearGoogleCalendarEventId = true, .touchModified = false}
            << sampleTask([](Task::Fields& f) { f.googleCalendarEventId.reset(); });
        // Changes many fields at once. An empty notes string clears the notes, and an empty
        // subtask list replaces the two subtasks.
        QTest::newRow("several fields") << Task::Changes{.name = u"Outro"_s,
                                                         .status = TaskStatus::InProgress,
                                                         .priority = 1,
                                                         .notes = u""_s,
                                                         .category = u"Casa"_s,
                                                         .manualOrder = 0,
                                                         .subtasks = QList<Subtask>{},
                                                         .reminderMinutesBefore = QList<int>{5},
                                                         .googleCalendarEventId = u"ev8"_s,
                                                         .syncToGoogleCalendar = true}
                                        << touched([](Task::Fields& f) {
                                               f.name = u"Outro"_s;
                                               f.status = TaskStatus::InProgress;
                                               f.priority = 1;
                                               f.notes.clear();
                                               f.category = u"Casa"_s;
                                               f.manualOrder = 0;
                                               f.subtasks.clear();
                                               f.reminderMinutesBefore = {5};
                                               f.googleCalendarEventId = u"ev8"_s;
                                               f.syncToGoogleCalendar = true;
                                           });
    }
    void copyWithAppliesChangesAndFlags() {
        QFETCH(Task::Changes, changes);
        QFETCH(Task, expected);
        // Freezes the clock at the time the expected tasks use, so lastModified matches exactly.
        // cleanup undoes the freeze.
        Clock::instance().freeze(local(2025, 3, 10, 9, 0));
        const Task copy = sampleTask().copyWith(changes);
        QCOMPARE(copy.toJson(), expected.toJson());
        QVERIFY(copy == expected);
    }

    void copiesDoNotShareLists() {
        // The copy must hold its own list. Editing or growing the caller's list afterwards must
        // not reach either the copy or the original.
        const Task original = sampleTask();
        QList<Subtask> given = original.subtasks();
        const Task copy = original.copyWith({.subtasks = given});
        // Subtask::copyWith(false) marks the first subtask not done while keeping its title. The
        // checks below rely on both effects.
        given[0] = given[0].copyWith(false);
        given.append(Subtask(u"s3"_s, u"Nova"_s));

        QCOMPARE(copy.subtasks(), original.subtasks());
        QCOMPARE(original.subtasks().size(), 2);
        QVERIFY(original.subtasks()[0].done());
        QCOMPARE(given[0].title(), u"Rascunho"_s);
    }

    void mapFormKeepsKeyOrderTempIdAndEmptyNotes() {
        // The map form keeps a fixed key order. ordered_json keeps insertion order and normalized
        // keeps the expected text's order, so the comparison checks the order too. The unsaved id
        // appears as 'temp', empty notes as '', a missing deadline as null, Done as status 2, and
        // dates as local time with no zone.
        const Task task = sampleTask([](Task::Fields& f) {
            f.id = Task::kUnsavedId;
            f.notes.clear();
            f.deadline.reset();
        });
        QCOMPARE(
            task.toJson(),
            normalized(
                u"{'id':'temp','name':'Relatório','status':2,'deadline':null,'priority':4,"
                u"'notes':'','category':'Trabalho','manualOrder':3,"
                u"'dateAdded':'2025-03-01T09:00:00.000','lastModified':'2025-03-02T09:00:00.123',"
                u"'subtasks':[{'id':'s1','title':'Rascunho','done':true},"
                u"{'id':'s2','title':'Revisão','done':false}],'linkedConversationId':'c9',"
                u"'reminderMinutesBefore':[10,60],'googleCalendarEventId':'ev7',"
                u"'syncToGoogleCalendar':false}"_s));
    }
};

// Builds a main() for a non-GUI test run. The .moc include supplies the Q_OBJECT code for
// TestTask.
QTEST_GUILESS_MAIN(TestTask)
#include "tst_task.moc"
