/*
 * Tests GroqTaskContext. taskToJson writes each task with short keys. The first sync puts the full
 * task list at the front of the chat history, later syncs append only a message with the
 * differences, and clear makes the next sync send the full list again. The context keeps a
 * snapshot of the tasks between calls, so each test builds a fresh instance.
 */
#include "app/services/GroqTaskContext.h"

#include <QTest>
#include <QTimeZone>

// Registers both types so they can serve as table columns read back with QFETCH.
Q_DECLARE_METATYPE(Task)
Q_DECLARE_METATYPE(ChatMessage)

namespace {

// Builds a task from designated Fields with only the id and name forced. As the rows show, the
// defaults are status pending, priority 2 and category Geral.
Task task(QString id, QString name, Task::Fields fields = {}) {
    fields.id = std::move(id);
    fields.name = std::move(name);
    return Task(std::move(fields));
}

// Writes the history as role=content lines, so the whole conversation compares as one string.
QString contents(const QList<ChatMessage>& history) {
    QStringList lines;
    for (const ChatMessage& m : history)
        lines << m.role + u'=' + m.content;
    return lines.join(u'\n');
}

// The start of the full-list system message as contents prints it; the JSON array follows it.
const QString head = QStringLiteral("system=TAREFAS ATUAIS (JSON compacto):\n");

} // namespace

class TestGroqTaskContext : public QObject {
    Q_OBJECT

private slots:
    void taskToJson_data() {
        QTest::addColumn<Task>("task");
        QTest::addColumn<QString>("expected");
        // Only id, n, s, p and c are always written; d, o and sub appear only when set.
        QTest::newRow("minimal") << task("a", "Ler")
                                 << R"({"id":"a","n":"Ler","s":"pending","p":2,"c":"Geral"})";
        // Quotes and the line feed in the notes are escaped, while accented letters are written as
        // they are.
        QTest::newRow("every key, non-ASCII kept")
            << task("b", "Relatório",
                    {.status = TaskStatus::Done,
                     .deadline = QDateTime(QDate(2025, 3, 5), QTime(9, 7)),
                     .priority = 5,
                     .notes = "Versão \"final\"\nem PDF",
                     .category = "Trabalho",
                     .subtasks = {Subtask("s1", "Revisar", true), Subtask("s2", "Enviar")}})
            << (R"({"id":"b","n":"Relatório","s":"done","p":5,"c":"Trabalho","d":"2025-03-05T09:07",)"
                "\"o\":\"Versão \\\"final\\\"\\nem PDF\","
                R"("sub":[{"t":"Revisar","ok":true},{"t":"Enviar","ok":false}]})");
        // A deadline at exactly midnight is written as a date alone, while 00:30 keeps its time.
        QTest::newRow("deadline at midnight has no time")
            << task("c", "x", {.deadline = QDateTime(QDate(2025, 3, 5), QTime(0, 0))})
            << R"({"id":"c","n":"x","s":"pending","p":2,"c":"Geral","d":"2025-03-05"})";
        QTest::newRow("deadline half past midnight keeps the time")
            << task("d", "x", {.deadline = QDateTime(QDate(2025, 3, 5), QTime(0, 30))})
            << R"({"id":"d","n":"x","s":"pending","p":2,"c":"Geral","d":"2025-03-05T00:30"})";
        // 03:00 UTC is converted to local time; at UTC-3 that is midnight, so only the date is
        // written.
        QTest::newRow("deadline in UTC is written in local time")
            << task("e", "x",
                    {.deadline = QDateTime(QDate(2025, 3, 5), QTime(3, 0), QTimeZone::utc())})
            << R"({"id":"e","n":"x","s":"pending","p":2,"c":"Geral","d":"2025-03-05"})";
        QTest::newRow("in progress") << task("f", "x", {.status = TaskStatus::InProgress})
                                     << R"({"id":"f","n":"x","s":"inProgress","p":2,"c":"Geral"})";
    }

    void taskToJson() {
        QFETCH(Task, task);
        QFETCH(QString, expected);
        QCOMPARE(GroqTaskContext::taskToJson(task), expected);
    }

    void firstSyncPutsEveryTaskFirst_data() {
        QTest::addColumn<QList<Task>>("tasks");
        QTest::addColumn<QList<ChatMessage>>("history");
        QTest::addColumn<QString>("expected");
        const QList<ChatMessage> asked{{"user", "Oi"}};
        QTest::newRow("no tasks") << QList<Task>() << asked << head + "[]\nuser=Oi";
        QTest::newRow("tasks in order")
            << QList<Task>{task("a", "A"), task("b", "B")} << asked
            << head +
                   R"([{"id":"a","n":"A","s":"pending","p":2,"c":"Geral"},{"id":"b","n":"B","s":"pending","p":2,"c":"Geral"}])" +
                   "\nuser=Oi";
        // An earlier full-list message is removed and the new one is put first. A system message
        // with other content stays, right after it.
        QTest::newRow("an old context is replaced")
            << QList<Task>()
            << QList<ChatMessage>{{"system", "TAREFAS ATUAIS (JSON compacto):\nvelho"},
                                  {"user", "Oi"}}
            << head + "[]\nuser=Oi";
        QTest::newRow("another system message stays")
            << QList<Task>()
            << QList<ChatMessage>{{"system", "ATUALIZAÇÃO DE TAREFAS: x"}, {"user", "Oi"}}
            << head + "[]\nsystem=ATUALIZAÇÃO DE TAREFAS: x\nuser=Oi";
    }

    void firstSyncPutsEveryTaskFirst() {
        QFETCH(QList<Task>, tasks);
        QFETCH(QList<ChatMessage>, history);
        QFETCH(QString, expected);
        GroqTaskContext context;
        context.syncTasksContext(tasks, history);
        QCOMPARE(contents(history), expected);
    }

    // After the first sync, one message tells what changed, in the order
    // added, updated, removed; nothing is sent when nothing changed.
    void laterSyncsSendOnlyChanges_data() {
        QTest::addColumn<QList<Task>>("now");
        QTest::addColumn<QString>("update");
        const QList<Task> before{task("a", "A"), task("b", "B"), task("c", "C")};
        QTest::newRow("nothing changed") << before << QString();
        // Order alone is not a change, so reordering the same tasks sends nothing.
        QTest::newRow("reordered only")
            << QList<Task>{before[2], before[0], before[1]} << QString();
        QTest::newRow("renamed")
            << QList<Task>{before[0], task("b", "B2"), before[2]}
            << R"(ATUALIZAÇÃO DE TAREFAS: ATUALIZADAS:[{"id":"b","n":"B2","s":"pending","p":2,"c":"Geral"}])";
        // d is added, c's priority changes, b is gone and a is unchanged. The sections appear in
        // that order, joined by " | ", and a does not appear.
        QTest::newRow("added, changed and removed")
            << QList<Task>{task("d", "D"), task("c", "C", {.priority = 4}), before[0]}
            << R"(ATUALIZAÇÃO DE TAREFAS: ADICIONADAS:[{"id":"d","n":"D","s":"pending","p":2,"c":"Geral"}] | ATUALIZADAS:[{"id":"c","n":"C","s":"pending","p":4,"c":"Geral"}] | REMOVIDAS_IDS:["b"])";
        QTest::newRow("all removed")
            << QList<Task>() << R"(ATUALIZAÇÃO DE TAREFAS: REMOVIDAS_IDS:["a","b","c"])";
    }

    void laterSyncsSendOnlyChanges() {
        QFETCH(QList<Task>, now);
        QFETCH(QString, update);
        GroqTaskContext context;
        QList<ChatMessage> history{{"user", "Oi"}};
        // The first sync stores the three tasks as the snapshot. The user message appended after
        // it puts the update, if any, at the end of the history.
        context.syncTasksContext({task("a", "A"), task("b", "B"), task("c", "C")}, history);
        history.append(ChatMessage{"user", "E agora?"});
        const qsizetype before = history.size();

        context.syncTasksContext(now, history);
        if (update.isEmpty()) {
            QCOMPARE(history.size(), before);
            return;
        }
        QCOMPARE(history.size(), before + 1);
        QCOMPARE(history.last(), ChatMessage({"system", update}));
        // The update became the snapshot: the same tasks again send nothing.
        context.syncTasksContext(now, history);
        QCOMPARE(history.size(), before + 1);
    }

    // After clear, the second sync adds the full list again instead of a difference. The old
    // full-list message is replaced, so the history still holds one message.
    void clearSendsEveryTaskAgain() {
        GroqTaskContext context;
        QList<ChatMessage> history;
        context.syncTasksContext({task("a", "A")}, history);
        context.clear();
        QVERIFY(context.isEmpty());
        context.syncTasksContext({task("a", "A")}, history);
        QCOMPARE(history.size(), 1);
        QVERIFY(history.first().content.startsWith("TAREFAS ATUAIS"));
    }
};

QTEST_GUILESS_MAIN(TestGroqTaskContext)
#include "tst_groq_task_context.moc"
