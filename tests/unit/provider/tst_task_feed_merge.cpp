/*
 * Tests TaskFeedMerge, which applies one realtime change from the tasks or categories table to a
 * list held in memory. The result says whether the list changed, whether the change was ignored
 * or, for categories, whether the stored list must be reloaded. Each data row starts from a fixed
 * two-item list, builds a RealtimeChange from its records, and compares the Outcome and the list
 * afterwards. Rows of another user, unreadable rows, duplicates and deletes of unknown keys all
 * leave the list as it was.
 */
#include "app/models/Task.h"
#include "app/providers/TaskFeedMerge.h"
#include "platform/supabase/RealtimeChange.h"

#include <QTest>

using namespace Qt::StringLiterals;
using nlohmann::ordered_json;
using Outcome = TaskFeedMerge::Outcome;

// Registering ordered_json lets it serve as a QTest data column.
Q_DECLARE_METATYPE(ordered_json)

namespace {

// The current user. A row whose user_id differs is ignored by both merges.
const QString kUser = u"u1"_s;

// A stored row as the change feed delivers it; `title` empty leaves it out,
// which makes the row unreadable.
ordered_json taskRow(const QString& id, const QString& title, const QString& userId = kUser) {
    // The timestamps are fixed, so rows differ only in id, title and user. Leaving out the title
    // is what makes a row unreadable.
    ordered_json row = {{"id", id.toStdString()},
                        {"user_id", userId.toStdString()},
                        {"created_at", "2025-03-01T12:00:00.000Z"},
                        {"updated_at", "2025-03-01T12:00:00.000Z"}};
    if (!title.isEmpty())
        row["title"] = title.toStdString();
    return row;
}

ordered_json categoryRow(const QString& name, const QString& userId = kUser) {
    return {{"name", name.toStdString()}, {"user_id", userId.toStdString()}};
}

// Stands in the record slot an event does not use: no old record for insert and update, no new
// record for delete.
const ordered_json kEmpty = ordered_json::object();

// "id:title" of each task, in list order.
QString describe(const QList<Task>& tasks) {
    QStringList parts;
    for (const Task& task : tasks)
        parts.append(task.id() + u':' + task.name());
    // For the starting list this gives "t1:one,t2:two".
    return parts.join(u',');
}

} // namespace

class TstTaskFeedMerge : public QObject {
    Q_OBJECT

private slots:
    void taskEvents_data() {
        QTest::addColumn<ChangeEvent>("type");
        QTest::addColumn<ordered_json>("newRecord");
        QTest::addColumn<ordered_json>("oldRecord");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("expected");

        // Expected text for every row that must leave the list alone.
        const QString unchanged = u"t1:one,t2:two"_s;
        QTest::newRow("insert of a new own task appends it")
            << ChangeEvent::Insert << taskRow(u"t3"_s, u"three"_s) << kEmpty << Outcome::Changed
            << u"t1:one,t2:two,t3:three"_s;
        QTest::newRow("insert of another user's task")
            << ChangeEvent::Insert << taskRow(u"t3"_s, u"three"_s, u"u2"_s) << kEmpty
            << Outcome::Ignored << unchanged;
        // r1 is in the set of ids just added locally, passed at the mergeTask call, so the feed's
        // echo of it is dropped.
        QTest::newRow("insert echo of a task just added here")
            << ChangeEvent::Insert << taskRow(u"r1"_s, u"mine"_s) << kEmpty << Outcome::Ignored
            << unchanged;
        // The listed t1 keeps its title "one". An insert never overwrites an existing entry.
        QTest::newRow("insert of a task already listed keeps the listed one")
            << ChangeEvent::Insert << taskRow(u"t1"_s, u"other"_s) << kEmpty << Outcome::Ignored
            << unchanged;
        QTest::newRow("insert of an unreadable row") << ChangeEvent::Insert << taskRow(u"t3"_s, {})
                                                     << kEmpty << Outcome::Ignored << unchanged;
        QTest::newRow("update replaces in place")
            << ChangeEvent::Update << taskRow(u"t1"_s, u"uno"_s) << kEmpty << Outcome::Changed
            << u"t1:uno,t2:two"_s;
        // Unlike an insert of a known id, an update of an unknown id is taken in and appended at
        // the end.
        QTest::newRow("update of an unknown task appends it")
            << ChangeEvent::Update << taskRow(u"t9"_s, u"nine"_s) << kEmpty << Outcome::Changed
            << u"t1:one,t2:two,t9:nine"_s;
        QTest::newRow("update of another user's task")
            << ChangeEvent::Update << taskRow(u"t1"_s, u"uno"_s, u"u2"_s) << kEmpty
            << Outcome::Ignored << unchanged;
        QTest::newRow("update with an unreadable row")
            << ChangeEvent::Update << taskRow(u"t1"_s, {}) << kEmpty << Outcome::Ignored
            << unchanged;
        // Deletes find their task by the old record's id. Here t1 goes and t2 remains.
        QTest::newRow("delete by the old row's id")
            << ChangeEvent::Delete << kEmpty << ordered_json{{"id", "t1"}} << Outcome::Changed
            << u"t2:two"_s;
        QTest::newRow("delete without id")
            << ChangeEvent::Delete << kEmpty << kEmpty << Outcome::Ignored << unchanged;
        QTest::newRow("delete of an unknown task")
            << ChangeEvent::Delete << kEmpty << ordered_json{{"id", "t9"}} << Outcome::Ignored
            << unchanged;
    }

    void taskEvents() {
        QFETCH(ChangeEvent, type);
        QFETCH(ordered_json, newRecord);
        QFETCH(ordered_json, oldRecord);
        QFETCH(Outcome, outcome);
        QFETCH(QString, expected);

        // The starting tasks come through Task::fromSupabase from the same row helper, so they
        // match what the feed delivers.
        QList<Task> tasks{Task::fromSupabase(taskRow(u"t1"_s, u"one"_s)),
                          Task::fromSupabase(taskRow(u"t2"_s, u"two"_s))};
        const RealtimeChange change{
            .type = type, .table = u"tasks"_s, .newRecord = newRecord, .oldRecord = oldRecord};
        // The fourth argument is the set of recently added ids used by the echo row.
        QCOMPARE(TaskFeedMerge::mergeTask(tasks, change, kUser, {u"r1"_s}), outcome);
        QCOMPARE(describe(tasks), expected);
    }

    void categoryEvents_data() {
        QTest::addColumn<ChangeEvent>("type");
        QTest::addColumn<ordered_json>("newRecord");
        QTest::addColumn<ordered_json>("oldRecord");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QStringList>("expected");

        // Geral plays the default category in the delete rows.
        const QStringList unchanged{u"Geral"_s, u"Casa"_s};
        QTest::newRow("insert appends a new name")
            << ChangeEvent::Insert << categoryRow(u"Trabalho"_s) << kEmpty << Outcome::Changed
            << QStringList{u"Geral"_s, u"Casa"_s, u"Trabalho"_s};
        QTest::newRow("insert of a known name") << ChangeEvent::Insert << categoryRow(u"Casa"_s)
                                                << kEmpty << Outcome::Ignored << unchanged;
        QTest::newRow("insert for another user")
            << ChangeEvent::Insert << categoryRow(u"Trabalho"_s, u"u2"_s) << kEmpty
            << Outcome::Ignored << unchanged;
        QTest::newRow("insert without name")
            << ChangeEvent::Insert << ordered_json{{"user_id", "u1"}} << kEmpty << Outcome::Ignored
            << unchanged;
        // An update leaves the list untouched and returns CategoriesStale, so the caller must
        // fetch the stored order again.
        QTest::newRow("update asks for the stored order")
            << ChangeEvent::Update << categoryRow(u"Lar"_s) << kEmpty << Outcome::CategoriesStale
            << unchanged;
        QTest::newRow("update for another user")
            << ChangeEvent::Update << categoryRow(u"Lar"_s, u"u2"_s) << kEmpty << Outcome::Ignored
            << unchanged;
        QTest::newRow("delete by the old row's name")
            << ChangeEvent::Delete << kEmpty << ordered_json{{"name", "Casa"}} << Outcome::Changed
            << QStringList{u"Geral"_s};
        // Deleting Geral is ignored and the list keeps it.
        QTest::newRow("delete of the default category")
            << ChangeEvent::Delete << kEmpty << ordered_json{{"name", "Geral"}} << Outcome::Ignored
            << unchanged;
        // Category deletes are keyed on name, so an old record with only an id is ignored.
        QTest::newRow("delete without name")
            << ChangeEvent::Delete << kEmpty << ordered_json{{"id", "c1"}} << Outcome::Ignored
            << unchanged;
    }

    void categoryEvents() {
        QFETCH(ChangeEvent, type);
        QFETCH(ordered_json, newRecord);
        QFETCH(ordered_json, oldRecord);
        QFETCH(Outcome, outcome);
        QFETCH(QStringList, expected);

        QStringList categories{u"Geral"_s, u"Casa"_s};
        const RealtimeChange change{
            .type = type, .table = u"categories"_s, .newRecord = newRecord, .oldRecord = oldRecord};
        QCOMPARE(TaskFeedMerge::mergeCategory(categories, change, kUser), outcome);
        QCOMPARE(categories, expected);
    }
};

QTEST_GUILESS_MAIN(TstTaskFeedMerge)
#include "tst_task_feed_merge.moc"
