// Selecting tasks on the home screen with long presses and taps, and acting
// on them from the bulk bar, in the real window on the local backend.
#include "HomeTestSession.h"
#include "SelectionGestures.h"
#include "app/services/SupabaseTaskService.h"

#include <QAccessible>
#include <QStandardPaths>
#include <QtTest>

using namespace Qt::StringLiterals;
using SelectionGestures::longPress;
using SelectionGestures::tap;

class TstSelectionScreen : public QObject {
    Q_OBJECT

    SelectionProvider _selection{nullptr};
    // Started once in initTestCase and shared by every case.
    std::unique_ptr<HomeTestSession> _session;
    // Incremented in each init to give every case a sign-in name of its own.
    int _users = 0;

    AuthTestWindow& ui() { return _session->ui(); }
    TaskProvider& tasks() { return _session->tasks(); }
    SelectionProvider& selection() { return _selection; }

    QString countShown() { return ui().shownText(u"selectionCount"_s); }

    // The selection bar and the bulk bar stand in for the header and the
    // floating buttons exactly while something is selected.
    void verifyBars(bool selecting) {
        // Each check is polled, so the bars have time to swap after the selection changes.
        QTRY_COMPARE(ui().byObjectName(u"selectionCount"_s) != nullptr, selecting);
        QTRY_COMPARE(ui().byObjectName(u"bulkBar"_s) != nullptr, selecting);
        QTRY_COMPARE(ui().byObjectName(u"viewTitle"_s) != nullptr, !selecting);
        QTRY_COMPARE(ui().byObjectName(u"menuButton"_s) != nullptr, !selecting);
        QTRY_COMPARE(ui().byObjectName(u"newTaskButton"_s) != nullptr, !selecting);
        QTRY_COMPARE(ui().byObjectName(u"voiceButton"_s) != nullptr, !selecting);
    }

    void typeInto(const QString& fieldObjectName, const QString& text) {
        QQuickItem* field = nullptr;
        QTRY_VERIFY((field = ui().byObjectName(fieldObjectName)));
        // The field must settle and hold active focus before typing, or the keys go elsewhere.
        QVERIFY(HomeTestSession::settle(field));
        QTRY_VERIFY(field->hasActiveFocus());
        ui().typeText(text);
    }

private slots:
    void initTestCase() {
        _session = HomeTestSession::startForTests();
        QVERIFY(_session->ok());
    }

    void init() {
        QVERIFY(_session->signInAndShowHome(u"selecao%1@example.com"_s.arg(++_users), 420, 860));
        for (const QString& name : {u"Ana"_s, u"Bia"_s, u"Caio"_s, u"Duda"_s})
            runTask(tasks().addTask(name, u"Geral"_s, std::nullopt, {}, 2));
        // "Duda" is added last, so its card showing means the list is ready.
        QTRY_VERIFY(ui().byAccessibleName(u"Duda"_s));
    }

    void cleanup() {
        // Clearing the selection and the tasks before signing out starts the next case with no
        // selection and no tasks.
        selection().clear();
        tasks().clear();
        runTask(AuthService::signOut());
    }

    void cleanupTestCase() { _session.reset(); }

    void longPressStartsAndTapsToggle() {
        verifyBars(false);
        longPress(ui(), u"Ana"_s);
        QTRY_COMPARE(countShown(), u"1 selecionada"_s);
        verifyBars(true);

        tap(ui(), u"Bia"_s);
        QTRY_COMPARE(countShown(), u"2 selecionadas"_s);
        // A long press while selecting changes nothing.
        longPress(ui(), u"Caio"_s);
        // The count is read directly, because the label would show the same text whether the long
        // press changed anything or not.
        QCOMPARE(selection().count(), 2);

        tap(ui(), u"Ana"_s);
        QTRY_COMPARE(countShown(), u"1 selecionada"_s);
        tap(ui(), u"Bia"_s);
        // Untapping the last selected card ends selection mode.
        QTRY_VERIFY(!selection().isSelecting());
        verifyBars(false);
    }

    void threeCardsMoveToANewCategory() {
        longPress(ui(), u"Ana"_s);
        tap(ui(), u"Bia"_s);
        tap(ui(), u"Caio"_s);
        QTRY_COMPARE(countShown(), u"3 selecionadas"_s);

        _session->clickIn(u"bulkBar"_s, u"Mover"_s);
        _session->clickIn(u"moveSheetContent"_s, u"Nova categoria"_s);
        typeInto(u"moveCategoryField"_s, u"Viagem"_s);
        _session->clickIn(u"moveDialogButtons"_s, u"Criar e mover"_s);
        QTRY_VERIFY(!ui().byObjectName(u"moveCategoryField"_s));
        verifyBars(false);

        // Reads the saved tasks back from the service rather than the provider, and sorts the
        // names so storage order does not matter.
        const auto storedIn = [](const QString& category) {
            QStringList names;
            for (const Task& task : runTask(SupabaseTaskService::fetchTasks())) {
                if (task.category() == category)
                    names.append(task.name());
            }
            names.sort();
            return names;
        };
        // Polled, since the save may finish after the dialog has closed.
        QTRY_COMPARE(storedIn(u"Viagem"_s), (QStringList{u"Ana"_s, u"Bia"_s, u"Caio"_s}));
        QCOMPARE(storedIn(u"Geral"_s), QStringList{u"Duda"_s});
        // A count of one means the new category was created exactly once.
        QCOMPARE(runTask(SupabaseTaskService::fetchCategories()).count(u"Viagem"_s), 1);
    }

    void backRequestEndsTheSelection() {
        longPress(ui(), u"Duda"_s);
        verifyBars(true);
        // Alt+Left sends the back request, which must end the selection and leave the home screen
        // in place.
        QTest::keyClick(ui().window(), Qt::Key_Left, Qt::AltModifier);
        QTRY_VERIFY(!selection().isSelecting());
        verifyBars(false);
        QVERIFY(ui().waitForPage(u"screens/HomeScreen.qml"_s));
        QVERIFY(ui().byAccessibleName(u"Duda"_s));
    }

    void deleteAsksWithTheCount() {
        longPress(ui(), u"Ana"_s);
        tap(ui(), u"Caio"_s);
        _session->clickIn(u"bulkBar"_s, u"Excluir"_s);
        // The confirmation names the number of selected tasks, here 2.
        QTRY_COMPARE(ui().shownText(u"bulkDeleteText"_s), u"Excluir 2 tarefas permanentemente?"_s);
        _session->clickIn(u"bulkDeleteButtons"_s, u"Excluir"_s);
        // Four tasks minus the two deleted leaves 2.
        QTRY_COMPARE(tasks().tasks().size(), 2);
        verifyBars(false);
        QCOMPARE(runTask(SupabaseTaskService::fetchTasks()).size(), 2);
        QVERIFY(ui().byAccessibleName(u"Bia"_s));
        // Polled, since the deleted card may leave the list after the provider has changed.
        QTRY_VERIFY(!ui().byAccessibleName(u"Ana"_s));
    }
};

QTEST_MAIN(TstSelectionScreen)
#include "tst_selection_screen.moc"
