/*
 * Checks how AiChatConfirmation turns a parsed GroqResponse and the user's task list into
 * confirmation dialogs. fromResponse returns at most one dialog per kind, in the fixed order
 * create, delete, move, edit, subtasks. Each dialog holds only the actions whose id matches a
 * known task, except creations, which need no match. toVariant exposes each dialog as a map of
 * title, introduction, confirmText, maxListHeight and entries, and each entry has a title, suffix,
 * lines and subtasks. changeSummary compares one EditAction against a task's current values and
 * describes only what differs.
 */
#include "app/screens/AiChatConfirmation.h"

#include <QTest>

using namespace Qt::StringLiterals;
using Kind = AiChatConfirmation::Kind;

// Registered so that EditAction can serve as a QTest data column in changeSummary_data.
Q_DECLARE_METATYPE(EditAction)

namespace {

// Both fixture tasks share this deadline. Its 09:07 time shows the full "dd/MM/yyyy HH:mm" form in
// the "deadline with time" row.
const QDateTime kMorning(QDate(2025, 3, 5), QTime(9, 7));

// Every field but id, name and category is fixed here. The "same values" summary row repeats these
// values exactly to produce no change.
Task task(const QString& id, const QString& name, const QString& category = u"Geral"_s) {
    return Task(Task::Fields{.id = id,
                             .name = name,
                             .deadline = kMorning,
                             .priority = 2,
                             .notes = u"Levar o relatório"_s,
                             .category = category});
}

// Ids are matched exactly against these two tasks. t1 is in "Geral" and t2 is in "Saúde".
const QList<Task> kTasks{task(u"t1"_s, u"Relatório"_s), task(u"t2"_s, u"Academia"_s, u"Saúde"_s)};

// at() assumes the index exists, so a test calls this only after checking or expecting that many
// entries.
QVariantMap entryAt(const AiChatConfirmation& confirmation, int index) {
    return confirmation.entries().at(index).toMap();
}

} // namespace

// What each confirmation dialog lists and says, built from a parsed reply
// and the user's tasks.
class TestAiChatConfirmation : public QObject {
    Q_OBJECT

private slots:
    // Every kind but edit gets content here. The one edit names an unknown id, which shows that
    // unmatched actions are dropped silently rather than producing an empty dialog.
    void dialogsOpenInFixedOrderAndOnlyForMatchedTasks() {
        GroqResponse reply;
        reply.subtaskActions = {{u"t1"_s, {u"Abrir"_s}}};
        reply.editActions = {{.id = u"missing"_s, .priority = 5}};
        reply.moveActions = {{u"t2"_s, u"Casa"_s}};
        reply.deleteIds = {u"missing"_s, u"t2"_s};
        reply.taskActions = {{.name = u"Nova"_s}};

        const QList<AiChatConfirmation> confirmations =
            AiChatConfirmation::fromResponse(reply, kTasks);

        QList<Kind> kinds;
        for (const AiChatConfirmation& confirmation : confirmations)
            kinds.append(confirmation.kind);
        // The edit names no known task, so it has no dialog at all.
        QCOMPARE(kinds, (QList<Kind>{Kind::Create, Kind::Delete, Kind::Move, Kind::Subtasks}));
        // Index 1 because the create dialog comes first. Of the two delete ids only t2 exists, so
        // the dialog lists one task and its introduction counts 1.
        const AiChatConfirmation& deletion = confirmations[1];
        QCOMPARE(deletion.tasks.size(), 1);
        QCOMPARE(deletion.tasks[0].id(), u"t2"_s);
        QCOMPARE(deletion.introduction(), u"A IA quer deletar 1 tarefa(s):"_s);
    }

    // "T1" and "t1 " match nothing, so the id comparison is case- and whitespace-sensitive. With
    // no creation either, the result has no dialogs at all.
    void noMatchMeansNoDialog() {
        GroqResponse reply;
        reply.deleteIds = {u"T1"_s, u"t1 "_s};
        reply.moveActions = {{u"nope"_s, u"Casa"_s}};
        reply.subtaskActions = {{u"nope"_s, {u"x"_s}}};
        QVERIFY(AiChatConfirmation::fromResponse(reply, kTasks).isEmpty());
    }

    // Each row's reply is built in textsOfEachDialog with two actions, so every dialog has two
    // entries and its introduction says "2 tarefa(s)". maxListHeight differs by kind: 300 for
    // create, delete and move, 320 for edit, 340 for subtasks.
    void textsOfEachDialog_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("introduction");
        QTest::addColumn<QString>("confirmText");
        QTest::addColumn<QString>("firstEntryTitle");
        QTest::addColumn<QString>("firstEntrySuffix");
        QTest::addColumn<QStringList>("firstEntryLines");
        QTest::addColumn<QStringList>("firstEntrySubtasks");
        QTest::addColumn<int>("maxListHeight");

        // Priority 4 shows as "P4". A deadline at midnight still shows "00:00" in a create entry,
        // unlike in changeSummary.
        QTest::newRow("create") << int(Kind::Create) << u"Criar tarefas?"_s
                                << u"A IA sugere criar 2 tarefa(s):"_s << u"Criar todas"_s
                                << u"Comprar pão"_s << QString()
                                << QStringList{u"Categoria: Casa"_s, u"Prazo: 06/03/2025 00:00"_s,
                                               u"Prioridade: P4"_s}
                                << QStringList() << 300;
        // A delete entry's only line is the task's category, taken from kTasks rather than from
        // the reply.
        QTest::newRow("delete") << int(Kind::Delete) << u"Deletar tarefas?"_s
                                << u"A IA quer deletar 2 tarefa(s):"_s << u"Deletar"_s
                                << u"Relatório"_s << QString() << QStringList{u"Categoria: Geral"_s}
                                << QStringList() << 300;
        // The move target "Trabalho" from t1's action appears as the entry suffix, and the entry
        // has no lines.
        QTest::newRow("move") << int(Kind::Move) << u"Mover tarefas?"_s
                              << u"A IA quer mover 2 tarefa(s):"_s << u"Mover todas"_s
                              << u"Relatório"_s << u" → Trabalho"_s << QStringList()
                              << QStringList() << 300;
        // t1's edit with priority 5 gives the single line "prioridade → P5".
        QTest::newRow("edit") << int(Kind::Edit) << u"Editar tarefas?"_s
                              << u"A IA quer editar 2 tarefa(s):"_s << u"Aplicar edições"_s
                              << u"Relatório"_s << QString() << QStringList{u"prioridade → P5"_s}
                              << QStringList() << 320;
        QTest::newRow("subtasks") << int(Kind::Subtasks) << u"Adicionar subtarefas?"_s
                                  << u"A IA sugere adicionar subtarefas em 2 tarefa(s):"_s
                                  << u"Adicionar todas"_s << u"Relatório"_s << QString()
                                  << QStringList() << QStringList{u"Rascunho"_s, u"Revisão"_s}
                                  << 340;
    }

    void textsOfEachDialog() {
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QString, introduction);
        QFETCH(QString, confirmText);
        QFETCH(QString, firstEntryTitle);
        QFETCH(QString, firstEntrySuffix);
        QFETCH(QStringList, firstEntryLines);
        QFETCH(QStringList, firstEntrySubtasks);
        QFETCH(int, maxListHeight);

        GroqResponse reply;
        // Each case fills only one kind of action and names t1 and t2, so both match and exactly
        // one dialog results.
        switch (Kind(kind)) {
        case Kind::Create:
            reply.taskActions = {{.name = u"Comprar pão"_s,
                                  .category = u"Casa"_s,
                                  .deadline = QDateTime(QDate(2025, 3, 6), QTime(0, 0)),
                                  .priority = 4},
                                 {.name = u"Ligar"_s}};
            break;
        case Kind::Delete:
            reply.deleteIds = {u"t1"_s, u"t2"_s};
            break;
        case Kind::Move:
            reply.moveActions = {{u"t1"_s, u"Trabalho"_s}, {u"t2"_s, u"Casa"_s}};
            break;
        case Kind::Edit:
            // t2's edit changes nothing, yet the dialog still has two entries, so an edit without
            // changes keeps its entry.
            reply.editActions = {{.id = u"t1"_s, .priority = 5}, {.id = u"t2"_s}};
            break;
        case Kind::Subtasks:
            reply.subtaskActions = {{u"t1"_s, {u"Rascunho"_s, u"Revisão"_s}},
                                    {u"t2"_s, {u"Aquecer"_s}}};
            break;
        }
        const QList<AiChatConfirmation> confirmations =
            AiChatConfirmation::fromResponse(reply, kTasks);
        QCOMPARE(confirmations.size(), 1);
        const QVariantMap dialog = confirmations[0].toVariant();
        QCOMPARE(dialog[u"title"_s].toString(), title);
        QCOMPARE(dialog[u"introduction"_s].toString(), introduction);
        QCOMPARE(dialog[u"confirmText"_s].toString(), confirmText);
        QCOMPARE(dialog[u"maxListHeight"_s].toInt(), maxListHeight);
        QCOMPARE(dialog[u"entries"_s].toList().size(), 2);
        const QVariantMap first = entryAt(confirmations[0], 0);
        QCOMPARE(first[u"title"_s].toString(), firstEntryTitle);
        QCOMPARE(first[u"suffix"_s].toString(), firstEntrySuffix);
        QCOMPARE(first[u"lines"_s].toStringList(), firstEntryLines);
        QCOMPARE(first[u"subtasks"_s].toStringList(), firstEntrySubtasks);
    }

    // With only a name given, the category and deadline lines are left out and priority falls back
    // to P3. The empty task list is enough here, since creations match nothing.
    void createEntryLeavesOutWhatIsNotGiven() {
        GroqResponse reply;
        reply.taskActions = {{.name = u"Nova tarefa"_s}};
        const AiChatConfirmation confirmation = AiChatConfirmation::fromResponse(reply, {})[0];
        QCOMPARE(entryAt(confirmation, 0)[u"lines"_s].toStringList(),
                 QStringList{u"Prioridade: P3"_s});
    }

    // Each row pairs an edit of t1 with the expected summary.
    void changeSummary_data() {
        QTest::addColumn<EditAction>("edit");
        QTest::addColumn<QString>("summary");
        const QString id = u"t1"_s;
        QTest::newRow("nothing given") << EditAction{.id = id} << u"sem alterações detectadas"_s;
        // Given values equal to the task's current ones count as no change, so the comparison is
        // made against the task's values.
        QTest::newRow("same values") << EditAction{.id = id,
                                                   .name = u"Relatório"_s,
                                                   .category = u"Geral"_s,
                                                   .notes = u"Levar o relatório"_s,
                                                   .priority = 2}
                                     << u"sem alterações detectadas"_s;
        QTest::newRow("name") << EditAction{.id = id, .name = u"Relatório final"_s}
                              << u"nome → \"Relatório final\""_s;
        QTest::newRow("deadline removed")
            << EditAction{.id = id, .clearDeadline = true} << u"prazo → removido"_s;
        // clearDeadline takes precedence over a deadline given in the same edit.
        QTest::newRow("removal wins over a date")
            << EditAction{.id = id, .deadline = kMorning, .clearDeadline = true}
            << u"prazo → removido"_s;
        // A given deadline is listed even when it is the current one.
        QTest::newRow("deadline with time")
            << EditAction{.id = id, .deadline = kMorning} << u"prazo → 05/03/2025 09:07"_s;
        // Only a time of exactly 00:00 is dropped. The 00:30 row below keeps its time.
        QTest::newRow("deadline at midnight")
            << EditAction{.id = id, .deadline = QDateTime(QDate(2025, 3, 8), QTime(0, 0))}
            << u"prazo → 08/03/2025"_s;
        QTest::newRow("deadline at half past midnight")
            << EditAction{.id = id, .deadline = QDateTime(QDate(2025, 3, 8), QTime(0, 30))}
            << u"prazo → 08/03/2025 00:30"_s;
        // The parts are joined with ", " in a fixed order: name, priority, category, deadline,
        // notes. Notes are never quoted, only reported as updated.
        QTest::newRow("everything, in order")
            << EditAction{.id = id,
                          .name = u"Novo"_s,
                          .category = u"Trabalho"_s,
                          .notes = u"outras"_s,
                          .clearDeadline = true,
                          .priority = 5}
            << u"nome → \"Novo\", prioridade → P5, categoria → Trabalho, prazo → removido, "
               u"observações atualizadas"_s;
    }

    void changeSummary() {
        QFETCH(EditAction, edit);
        QFETCH(QString, summary);
        QCOMPARE(AiChatConfirmation::changeSummary(kTasks[0], edit), summary);
    }
};

QTEST_GUILESS_MAIN(TestAiChatConfirmation)
#include "tst_ai_chat_confirmation.moc"
