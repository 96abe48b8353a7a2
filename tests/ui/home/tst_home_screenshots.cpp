// Pictures of the home screen in the real window with a dozen varied tasks:
// narrow and wide, light and dark, with the drawer and the sheets open.
#include "HomeTestSession.h"
#include "app/main/Theme.h"
#include "common/Screenshots.h"

#include <QAccessible>
#include <QDir>
#include <QStandardPaths>
#include <QtTest>

using namespace Qt::StringLiterals;

// Takes pictures of the home screen for each layout row (narrow and wide, light and dark), each
// row on a freshly signed-up user with twelve sample tasks. Each row saves the plain list, the
// side panel (wide rows only), the drawer open over a category view, the deadline filter sheet
// with a choice active, and the sort sheet. Every popup is closed with Escape before the next
// step. The slot has no `init` or `cleanup`, so each row clears its tasks and signs out at the
// end.
class TestHomeScreenshots : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<HomeTestSession> _session;
    int _users = 0;

    void save(const QString& name) {
        // The pointer rests on the header, so no tooltip or hover tint shows,
        // and the picture waits past the sheet and drawer transitions.
        QTest::mouseMove(_session->ui().window(), QPoint(200, 10));
        QTest::qWait(500);
        QVERIFY(Screenshots::save(_session->ui().window(), name));
    }

    // The samples mix overdue tasks, tasks due within hours or later today, deadlines days away,
    // no deadline, finished tasks, and subtasks partly ticked, so every kind of card appears in
    // the pictures.
    void addVariedTasks() {
        TaskProvider& tasks = _session->tasks();
        for (const QString& category : {u"Casa"_s, u"Trabalho"_s, u"Estudos"_s})
            runTask(tasks.addCategory(category));
        const QDateTime now = QDateTime::currentDateTime();
        const QDate today = now.date();
        struct Sample {
            QString name;
            QString category;
            std::optional<QDateTime> deadline;
            int priority;
            QString notes;
            QStringList subtasks;
            // The first `subtasksDone` subtasks are ticked; this value must not exceed the size of
            // `subtasks`, because the loop below indexes that list directly.
            int subtasksDone;
            bool done;
        };
        // Deadlines are set relative to now, so the overdue, today and this-week groups stay the
        // same whenever the test runs.
        const QList<Sample> samples{
            {u"Pagar conta de luz"_s, u"Casa"_s, now.addDays(-2), 5, {}, {}, 0, false},
            {u"Enviar relatório trimestral"_s,
             u"Trabalho"_s,
             now.addSecs(5 * 3600),
             4,
             u"Incluir os números de março e a comparação com o ano passado; revisar com a "
             u"equipe antes de enviar."_s,
             {},
             0,
             false},
            {u"Preparar apresentação"_s,
             u"Trabalho"_s,
             QDateTime(today.addDays(3), QTime(0, 0)),
             3,
             {},
             {u"Slides"_s, u"Roteiro"_s, u"Ensaiar"_s, u"Imprimir"_s, u"Testar projetor"_s,
              u"Levar adaptador"_s},
             2,
             false},
            {u"Estudar para a prova"_s,
             u"Estudos"_s,
             QDateTime(today.addDays(9), QTime(19, 30)),
             3,
             u"Capítulos 4 a 7"_s,
             {u"Resumo"_s, u"Exercícios"_s},
             2,
             false},
            {u"Comprar pão"_s, u"Casa"_s, std::nullopt, 1, {}, {}, 0, true},
            {u"Ligar para o dentista"_s, u"Geral"_s, now.addDays(-1), 2, {}, {}, 0, true},
            {u"Lavar o carro"_s, u"Casa"_s, std::nullopt, 2, {}, {}, 0, false},
            {u"Responder e-mails"_s,
             u"Trabalho"_s,
             QDateTime(today, QTime(23, 59)),
             2,
             {},
             {u"Cliente A"_s, u"Cliente B"_s, u"Fornecedor"_s},
             1,
             false},
            {u"Ler um capítulo"_s,
             u"Estudos"_s,
             std::nullopt,
             1,
             u"Livro da biblioteca"_s,
             {},
             0,
             false},
            {u"Renovar passaporte"_s,
             u"Geral"_s,
             QDateTime(today.addDays(30), QTime(9, 0)),
             4,
             {},
             {},
             0,
             false},
            {u"Organizar garagem"_s,
             u"Casa"_s,
             QDateTime(today.addDays(2), QTime(10, 0)),
             3,
             {},
             {u"Caixas"_s, u"Ferramentas"_s},
             2,
             true},
            {u"Marcar reunião de equipe"_s,
             u"Trabalho"_s,
             now.addSecs(30 * 3600),
             5,
             {},
             {},
             0,
             false},
        };
        for (const Sample& sample : samples) {
            Task task = runTask(tasks.addTask(sample.name, sample.category, sample.deadline,
                                              sample.notes, sample.priority));
            if (!sample.subtasks.isEmpty()) {
                runTask(tasks.addSubtasks(task.id(), sample.subtasks));
                // The task returned by `addTask` came before the subtasks were added, so it is
                // read again to get the list that holds them.
                const Task withSubtasks = *tasks.taskById(task.id());
                QList<Subtask> subtasks = withSubtasks.subtasks();
                for (int i = 0; i < sample.subtasksDone; ++i)
                    subtasks[i] = subtasks[i].copyWith(true);
                runTask(tasks.updateTask(withSubtasks.copyWith({.subtasks = subtasks})));
            }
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

    void homeScreen_data() { HomeTestSession::addLayoutRows(); }
    void homeScreen() {
        QFETCH(int, width);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        AuthTestWindow& ui = _session->ui();
        QVERIFY(_session->showHomeForLayoutRow(u"shots%1@example.com"_s.arg(++_users)));
        addVariedTasks();
        QTRY_VERIFY(ui.byAccessibleName(u"Lavar o carro"_s));
        save("home-" + tag);

        // The side panel only opens at 700 pixels or more, so narrow rows skip this picture.
        if (width >= 700) {
            QuickDriver::click(ui.byAccessibleName(u"Enviar relatório trimestral"_s));
            QTRY_VERIFY(ui.byObjectName(u"sidePanel"_s));
            save("home-panel-" + tag);
            _session->clickNamed(u"Fechar painel"_s);
        }

        // Choosing "Trabalho" first makes the drawer picture show a category as the current view.
        _session->drawerAction(u"Trabalho"_s);
        QTRY_COMPARE(ui.shownText(u"viewTitle"_s), u"Trabalho"_s);
        _session->openDrawer();
        save("home-drawer-" + tag);
        QTest::keyClick(ui.window(), Qt::Key_Escape);

        _session->drawerAction(u"Todas"_s);
        QTRY_COMPARE(ui.shownText(u"viewTitle"_s), u"Todas"_s);
        // The filter is applied first and the sheet then opened again, so the picture shows the
        // sheet with "Esta semana" active.
        _session->drawerAction(u"Filtrar por prazo"_s);
        _session->clickIn(u"filterSheetContent"_s, u"Esta semana"_s);
        QTRY_VERIFY(ui.byObjectName(u"filterDot"_s));
        _session->drawerAction(u"Filtrar por prazo"_s);
        QTRY_VERIFY(ui.byObjectName(u"filterSheetContent"_s));
        save("home-filter-" + tag);
        QTest::keyClick(ui.window(), Qt::Key_Escape);

        _session->drawerAction(u"Ordenar"_s);
        QTRY_VERIFY(ui.byObjectName(u"sortSheetContent"_s));
        save("home-sort-" + tag);
        QTest::keyClick(ui.window(), Qt::Key_Escape);
        // Waits until every popup is fully gone, so the next row's first click is not taken by a
        // sheet that is still closing.
        QTRY_VERIFY(_session->noPopupShown());

        // Nothing resets the user between rows, so each row clears its tasks and signs out here
        // before the next one signs up.
        _session->tasks().clear();
        runTask(AuthService::signOut());
    }
};

QTEST_MAIN(TestHomeScreenshots)
#include "tst_home_screenshots.moc"
