// The task editor in the real window on the local backend: in the side
// panel of a wide window (creating, saving by itself after a pause, saving
// before the panel closes) and as a page of its own in a narrow one
// (creating, editing, deleting).
#include "app/services/SupabaseTaskService.h"
#include "ui/home/HomeTestSession.h"

#include <QAccessible>
#include <QStandardPaths>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestTaskEditor : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<HomeTestSession> _session;
    int _users = 0;

    AuthTestWindow& ui() { return _session->ui(); }
    TaskProvider& tasks() { return _session->tasks(); }

    // The task named `name` as the backend has it.
    static std::optional<Task> stored(const QString& name) {
        for (const Task& task : runTask(SupabaseTaskService::fetchTasks())) {
            if (task.name() == name)
                return task;
        }
        return std::nullopt;
    }

    void typeInto(const QString& objectName, const QString& text) {
        _session->typeInto(objectName, text);
    }

    // Waits until the editor is the top page and has slid into place.
    [[nodiscard]] bool editorPageShown() { return _session->pageShown(u"taskEditScreen"_s); }

private slots:
    void initTestCase() {
        _session = HomeTestSession::startForTests();
        QVERIFY(_session->ok());
    }

    void cleanupTestCase() { _session.reset(); }

    void sidePanelCreatesSavesByItselfAndBeforeClosing() {
        QVERIFY(_session->signInAndShowHome(u"panel%1@example.com"_s.arg(++_users), 1000, 1000));
        _session->clickNamed(u"Nova tarefa"_s);
        QTRY_COMPARE(ui().shownText(u"sidePanelTitle"_s), u"Nova tarefa"_s);
        QVERIFY(ui().byObjectName(u"sidePanelEditor"_s));
        QVERIFY(!ui().byObjectName(u"createdText"_s));

        // A blank name is refused in place.
        _session->clickNamed(u"Adicionar tarefa"_s);
        QTRY_COMPARE(ui().shownText(u"nameError"_s), u"Informe o nome"_s);

        typeInto(u"nameField"_s, u"Relatorio"_s);
        typeInto(u"subtaskField"_s, u"revisar"_s);
        QTest::keyClick(ui().window(), Qt::Key_Return);
        QTRY_COMPARE(ui().shownText(u"subtaskHeading"_s), u"Subtarefas (0/1)"_s);
        _session->clickNamed(u"Concluída"_s);
        _session->clickNamed(u"Adicionar tarefa"_s);
        QTRY_VERIFY(!ui().byObjectName(u"sidePanel"_s));
        const std::optional<Task> created = stored(u"Relatorio"_s);
        QVERIFY(created);
        QCOMPARE(created->status(), TaskStatus::Pending);
        QCOMPARE(created->subtasks().size(), 1);

        // Open it again: edits are stored after the pause, without a click.
        QTRY_VERIFY(ui().byAccessibleName(u"Relatorio"_s));
        QuickDriver::click(ui().byObjectName(u"taskTitle"_s));
        QTRY_COMPARE(ui().shownText(u"sidePanelTitle"_s), u"Editar tarefa"_s);
        QTRY_VERIFY(ui().shownText(u"createdText"_s).startsWith(u"Criada em "_s));
        typeInto(u"nameField"_s, u"Relatorio final"_s);
        QTRY_VERIFY(stored(u"Relatorio final"_s));

        // A subtask dragged by its handle below the next one changes places.
        typeInto(u"subtaskField"_s, u"conferir"_s);
        QTest::keyClick(ui().window(), Qt::Key_Return);
        QTRY_COMPARE(ui().shownText(u"subtaskHeading"_s), u"Subtarefas (0/2)"_s);
        QQuickItem* handle = ui().byAccessibleName(u"Reordenar revisar"_s);
        QVERIFY(handle);
        QVERIFY(QQuickTest::qWaitForPolish(ui().window()));
        const QPoint from =
            handle->mapToScene({handle->width() / 2, handle->height() / 2}).toPoint();
        const QPoint to = from + QPoint(0, 45);
        QTest::mousePress(ui().window(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 5; ++step)
            QTest::mouseMove(ui().window(), from + (to - from) * step / 5);
        QTest::mouseRelease(ui().window(), Qt::LeftButton, {}, to);
        const auto storedTitles = [] {
            QStringList titles;
            for (const Subtask& subtask : stored(u"Relatorio final"_s)->subtasks())
                titles.append(subtask.title());
            return titles;
        };
        QTRY_COMPARE(storedTitles(), (QStringList{u"conferir"_s, u"revisar"_s}));
        QTRY_COMPARE(tasks().tasks().first().name(), u"Relatorio final"_s);
        QVERIFY(ui().byObjectName(u"sidePanel"_s));

        // Closing right after typing saves first.
        typeInto(u"nameField"_s, u"Relatorio revisado"_s);
        _session->clickNamed(u"Fechar painel"_s);
        QTRY_VERIFY(!ui().byObjectName(u"sidePanel"_s));
        QVERIFY(stored(u"Relatorio revisado"_s));
        QCOMPARE(tasks().tasks().size(), 1);
    }

    void fullScreenCreatesEditsAndDeletes() {
        QVERIFY(_session->signInAndShowHome(u"page%1@example.com"_s.arg(++_users), 600, 1000));
        _session->clickNamed(u"Nova tarefa"_s);
        QVERIFY(editorPageShown());
        QCOMPARE(ui().shownText(u"editorTitle"_s), u"Nova tarefa"_s);
        typeInto(u"nameField"_s, u"Comprar leite"_s);
        _session->clickNamed(u"Salvar"_s);
        QVERIFY(ui().waitForPage(u"screens/HomeScreen.qml"_s));
        QVERIFY(stored(u"Comprar leite"_s));

        QTRY_VERIFY(ui().byAccessibleName(u"Comprar leite"_s));
        QuickDriver::click(ui().byObjectName(u"taskTitle"_s));
        QVERIFY(editorPageShown());
        QCOMPARE(ui().shownText(u"editorTitle"_s), u"Editar tarefa"_s);
        // Full screen has no creation line and no bottom delete button.
        QVERIFY(!ui().byObjectName(u"createdText"_s));
        QVERIFY(!ui().byObjectName(u"panelDeleteButton"_s));
        typeInto(u"nameField"_s, u"Comprar leite e pao"_s);
        _session->clickNamed(u"Salvar alterações"_s);
        QVERIFY(ui().waitForPage(u"screens/HomeScreen.qml"_s));
        QVERIFY(stored(u"Comprar leite e pao"_s));

        QuickDriver::click(ui().byObjectName(u"taskTitle"_s));
        QVERIFY(editorPageShown());
        _session->clickNamed(u"Excluir"_s);
        QQuickItem* confirm = nullptr;
        QTRY_VERIFY((confirm = ui().byObjectName(u"confirmDeleteButton"_s)));
        QVERIFY(HomeTestSession::settle(confirm));
        QuickDriver::click(confirm);
        QVERIFY(ui().waitForPage(u"screens/HomeScreen.qml"_s));
        QTRY_VERIFY(tasks().tasks().isEmpty());
        QTRY_VERIFY(runTask(SupabaseTaskService::fetchTasks()).isEmpty());
    }
};

QTEST_MAIN(TestTaskEditor)
#include "tst_task_editor.moc"
