// Pictures of the home screen in selection mode in the real window: narrow
// and wide, light and dark, with the move sheet, the new-category dialog
// and the delete confirmation open.
#include "HomeTestSession.h"
#include "SelectionGestures.h"
#include "app/main/Theme.h"
#include "common/Screenshots.h"

#include <QAccessible>
#include <QStandardPaths>
#include <QtTest>

using namespace Qt::StringLiterals;
using SelectionGestures::longPress;
using SelectionGestures::tap;

// Runs once per layout row from HomeTestSession::addLayoutRows and reuses the one session started
// in initTestCase. Each row signs in as a new user, fills the list, and saves four pictures.
// cleanup then empties the tasks and signs out before the next row starts.
class TstSelectionScreenshots : public QObject {
    Q_OBJECT

    SelectionProvider _selection{nullptr};
    // Created in initTestCase and released in cleanupTestCase; every slot in between reaches the
    // window and the task store through it.
    std::unique_ptr<HomeTestSession> _session;
    int _users = 0;

    // QVERIFY inside a void helper leaves only save. A failed picture marks the test as failed,
    // but the calling row keeps running.
    void save(const QString& name) {
        // The pointer rests away from the cards and the bars, and the
        // picture waits past the sheet and dialog transitions.
        QTest::mouseMove(_session->ui().window(), QPoint(2, 200));
        QTest::qWait(500);
        QVERIFY(Screenshots::save(_session->ui().window(), name));
    }

    // Adds both categories first, then six tasks spread over them. The one sample marked done is
    // completed right after it is added, using the id of the task that addTask returned, so the
    // list always shows one finished task beside five open ones.
    void addSamples() {
        TaskProvider& tasks = _session->tasks();
        for (const QString& category : {u"Casa"_s, u"Trabalho"_s})
            runTask(tasks.addCategory(category));
        // Deadlines are set relative to the run date, so the pictures always show one overdue task
        // (yesterday 18:00), one due tomorrow and one six days out, whatever day the test runs.
        const QDate today = QDate::currentDate();
        struct Sample {
            QString name;
            QString category;
            std::optional<QDateTime> deadline;
            int priority;
            QString notes;
            bool done;
        };
        const QList<Sample> samples{
            {u"Pagar conta de luz"_s,
             u"Casa"_s,
             QDateTime(today.addDays(-1), QTime(18, 0)),
             5,
             {},
             false},
            {u"Enviar relatório trimestral"_s, u"Trabalho"_s,
             QDateTime(today.addDays(1), QTime(9, 0)), 4,
             u"Incluir os números de março e revisar com a equipe."_s, false},
            {u"Preparar apresentação"_s,
             u"Trabalho"_s,
             QDateTime(today.addDays(6), QTime(0, 0)),
             3,
             {},
             false},
            {u"Lavar o carro"_s, u"Casa"_s, std::nullopt, 2, {}, false},
            {u"Ler um capítulo"_s, u"Geral"_s, std::nullopt, 1, u"Livro da biblioteca"_s, false},
            {u"Comprar pão"_s, u"Casa"_s, std::nullopt, 1, {}, true},
        };
        for (const Sample& sample : samples) {
            const Task task = runTask(tasks.addTask(sample.name, sample.category, sample.deadline,
                                                    sample.notes, sample.priority));
            if (sample.done)
                runTask(tasks.completeTask(task.id()));
        }
    }

private slots:
    void initTestCase() {
        _session = HomeTestSession::startForTests();
        QVERIFY(_session->ok());
    }

    void cleanupTestCase() { _session.reset(); }

    void selectionMode_data() { HomeTestSession::addLayoutRows(); }

    void selectionMode() {
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        AuthTestWindow& ui = _session->ui();
        QVERIFY(_session->showHomeForLayoutRow(u"selshots%1@example.com"_s.arg(++_users)));
        addSamples();
        // Waits for a card from the samples to appear, because the gestures below find cards by
        // their accessible names.
        QTRY_VERIFY(ui.byAccessibleName(u"Lavar o carro"_s));

        // The long press turns on selection mode with the first card selected, and each tap adds
        // one more card, so the counter must read 3.
        longPress(ui, u"Pagar conta de luz"_s);
        tap(ui, u"Preparar apresentação"_s);
        tap(ui, u"Lavar o carro"_s);
        QTRY_COMPARE(ui.shownText(u"selectionCount"_s), u"3 selecionadas"_s);
        save("selection-" + tag);

        // The move sheet is pictured first, then the new-category dialog opened from inside it.
        // Escape closes that dialog.
        _session->clickIn(u"bulkBar"_s, u"Mover"_s);
        QTRY_VERIFY(ui.byObjectName(u"moveSheetContent"_s));
        save("selection-move-" + tag);
        _session->clickIn(u"moveSheetContent"_s, u"Nova categoria"_s);
        QTRY_VERIFY(ui.byObjectName(u"moveCategoryField"_s));
        save("selection-new-category-" + tag);
        QTest::keyClick(ui.window(), Qt::Key_Escape);
        // Waiting until the field is gone keeps the next click from landing while the dialog is
        // still on screen.
        QTRY_VERIFY(!ui.byObjectName(u"moveCategoryField"_s));

        // The delete confirmation is only pictured, then dismissed with Escape, so the row ends
        // without deleting any task.
        _session->clickIn(u"bulkBar"_s, u"Excluir"_s);
        QTRY_VERIFY(ui.byObjectName(u"bulkDeleteText"_s));
        save("selection-delete-" + tag);
        QTest::keyClick(ui.window(), Qt::Key_Escape);
        QTRY_VERIFY(!ui.byObjectName(u"bulkDeleteText"_s));
    }

    // Runs after each layout row: it drops the selection, empties the task store and signs out, so
    // the next row's sign-in and samples start from nothing.
    void cleanup() {
        _selection.clear();
        _session->tasks().clear();
        runTask(AuthService::signOut());
    }
};

QTEST_MAIN(TstSelectionScreenshots)
#include "tst_selection_screenshots.moc"
