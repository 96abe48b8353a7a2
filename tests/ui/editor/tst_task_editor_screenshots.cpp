// Pictures of the task editor in the real window: a new and a filled-in
// task, full screen and in the side panel, light and dark.
#include "app/main/Theme.h"
#include "common/Screenshots.h"
#include "ui/home/HomeTestSession.h"

#include <QAccessible>
#include <QDir>
#include <QStandardPaths>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestTaskEditorScreenshots : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<HomeTestSession> _session;
    int _users = 0;

    AuthTestWindow& ui() { return _session->ui(); }

    void save(const QString& name) {
        // The pointer rests on a corner, so no tooltip or hover tint shows.
        QTest::mouseMove(ui().window(), QPoint(2, ui().window()->height() - 2));
        QTest::qWait(500);
        QVERIFY(Screenshots::save(ui().window(), name));
    }

    // A task with every field of the form filled in.
    void addFullTask() {
        TaskProvider& tasks = _session->tasks();
        runTask(tasks.addCategory(u"Trabalho"_s));
        const QDateTime deadline(QDate::currentDate().addDays(3), QTime(14, 30));
        NewTaskOptions options;
        options.subtasks = {Subtask(u"s1"_s, u"Levantar os números de março"_s, true),
                            Subtask(u"s2"_s, u"Montar os gráficos"_s),
                            Subtask(u"s3"_s, u"Revisar com a equipe"_s)};
        const Task task = runTask(tasks.addTask(
            u"Enviar relatório trimestral"_s, u"Trabalho"_s, deadline,
            u"Incluir a comparação com o ano passado e os próximos passos."_s, 4, options));
        runTask(tasks.updateTask(task.copyWith({.status = TaskStatus::InProgress})));
    }

    bool isEditorPage() { return _session->pageShown(u"taskEditScreen"_s); }

private slots:
    void initTestCase() {
        _session = HomeTestSession::startForTests();
        QVERIFY(_session->ok());
    }

    void cleanupTestCase() { _session.reset(); }

    void editor_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("page-light") << false << 420 << 980;
        QTest::newRow("page-dark") << true << 420 << 980;
        QTest::newRow("panel-light") << false << 1280 << 980;
        QTest::newRow("panel-dark") << true << 1280 << 980;
    }

    void editor() {
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        QVERIFY(_session->showHomeForLayoutRow(u"editorshots%1@example.com"_s.arg(++_users)));
        addFullTask();
        QTRY_VERIFY(ui().byAccessibleName(u"Enviar relatório trimestral"_s));
        QFETCH(int, width);
        const bool panel = width >= 700;

        _session->clickNamed(u"Nova tarefa"_s);
        if (panel)
            QTRY_VERIFY(ui().byObjectName(u"sidePanelEditor"_s));
        else
            QVERIFY(isEditorPage());
        save("editor-new-" + tag);
        if (panel) {
            _session->clickNamed(u"Fechar painel"_s);
            QTRY_VERIFY(!ui().byObjectName(u"sidePanel"_s));
        } else {
            Navigator::instance()->pop();
            QVERIFY(ui().waitForPage(u"screens/HomeScreen.qml"_s));
        }

        QuickDriver::click(ui().byObjectName(u"taskTitle"_s));
        if (panel)
            QTRY_VERIFY(ui().shownText(u"createdText"_s).startsWith(u"Criada em "_s));
        else
            QVERIFY(isEditorPage());
        QTRY_COMPARE(ui().shownText(u"subtaskHeading"_s), u"Subtarefas (1/3)"_s);
        save("editor-existing-" + tag);
        // The end of the form: the save button and, in the panel, the
        // delete button and the creation line.
        auto* flickable =
            ui().byObjectName(u"editorScroll"_s)->property("contentItem").value<QQuickItem*>();
        QVERIFY(flickable);
        // A form shorter than the view does not scroll at all.
        flickable->setProperty(
            "contentY",
            std::max(0.0, flickable->property("contentHeight").toReal() - flickable->height()));
        save("editor-existing-end-" + tag);
        if (!panel) {
            Navigator::instance()->pop();
            QVERIFY(ui().waitForPage(u"screens/HomeScreen.qml"_s));
        }
    }
};

QTEST_MAIN(TestTaskEditorScreenshots)
#include "tst_task_editor_screenshots.moc"
