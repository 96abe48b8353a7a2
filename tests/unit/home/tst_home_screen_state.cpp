// The home screen's decisions over a real task list on the local backend:
// category views and their reset, the category dialogs, the visible tasks
// and the switch between side panel and editor screen at 700 pixels.
#include "app/providers/TaskProvider.h"
#include "app/screens/HomeScreenState.h"
#include "app/services/AuthService.h"
#include "app/widgets/TaskListModel.h"
#include "common/AuthTestBackend.h"
#include "common/RunTask.h"
#include "platform/Clock.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Names in the order of the visible model.
QStringList visibleNames(const HomeScreenState& home) {
    QStringList names;
    for (const Task& task : home.visibleTasks()->tasks())
        names.append(task.name());
    return names;
}

} // namespace

// One auth backend serves the whole case. Each test signs up a new account, so no test sees
// another test's tasks.
class TstHomeScreenState : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<AuthTestBackend> _server;
    std::unique_ptr<TaskProvider> _provider;
    // Counter that gives each test a fresh address: home1, home2 and so on.
    int _accounts = 0;

    Task add(const QString& name, const QString& category,
             std::optional<QDateTime> deadline = std::nullopt) {
        return runTask(_provider->addTask(name, category, deadline, {}, 2));
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        _server = std::make_unique<AuthTestBackend>();
        // Stops the case with the backend's own error when it did not start.
        QVERIFY2(_server->ok(), qPrintable(_server->errorString()));
    }

    // Every test starts signed in as a new user with an empty list.
    void init() {
        _provider = std::make_unique<TaskProvider>();
        runTask(AuthService::signUp(u"home%1@example.com"_s.arg(++_accounts), u"segredo1"_s));
        runTask(_provider->loadFromSupabase());
        // A new user starts with "Geral" as the only category.
        QCOMPARE(_provider->categories(), QStringList{u"Geral"_s});
    }

    void cleanup() {
        Clock::instance().unfreeze();
        _provider.reset();
        // Signing out lets the next init() sign up a new account.
        runTask(AuthService::signOut());
    }

    void cleanupTestCase() { _server.reset(); }

    // Index 0 is "Todas", and categories follow from index 1, so index 3 is "Trabalho". Any change
    // to the category list, whether an add or a rename, returns the view to "Todas".
    void anyCategoryChangeReturnsToTodas() {
        runTask(_provider->addCategory(u"Casa"_s));
        runTask(_provider->addCategory(u"Trabalho"_s));
        HomeScreenState home(_provider.get());
        home.selectCategory(3);
        QCOMPARE(home.title(), u"Trabalho"_s);
        QVERIFY(!home.showCategory());

        // The name is trimmed, and true means the dialog may close.
        QVERIFY(home.addCategory(u"  Lazer  "_s));
        QTRY_COMPARE(home.categories(),
                     (QStringList{u"Geral"_s, u"Casa"_s, u"Trabalho"_s, u"Lazer"_s}));
        QCOMPARE(home.selectedIndex(), 0);
        QCOMPARE(home.title(), u"Todas"_s);
        QVERIFY(home.showCategory());

        home.selectCategory(2);
        runTask(_provider->renameCategory(u"Lazer"_s, u"Férias"_s));
        QCOMPARE(home.selectedIndex(), 0);
    }

    // A blank name returns false, so the dialog stays open, and the provider emits no change.
    void blankNewCategoryKeepsTheDialogOpen() {
        HomeScreenState home(_provider.get());
        QSignalSpy changes(_provider.get(), &TaskProvider::changed);
        QVERIFY(!home.addCategory(u"   "_s));
        QVERIFY(!home.addCategory(QString()));
        QCOMPARE(changes.count(), 0);
        QCOMPARE(home.categories(), QStringList{u"Geral"_s});
    }

    void deleteDialogNamesTheTasksThatMove() {
        runTask(_provider->addCategory(u"Casa"_s));
        runTask(_provider->addCategory(u"Vazia"_s));
        for (const QString& name : {u"varrer"_s, u"lavar"_s, u"passar"_s})
            add(name, u"Casa"_s);
        add(u"outra"_s, u"Geral"_s);
        HomeScreenState home(_provider.get());
        // The text counts the tasks that will move, here 3, and drops that part when the category
        // holds none.
        QCOMPARE(
            home.deleteCategoryText(u"Casa"_s),
            u"A categoria \"Casa\" será removida e 3 tarefa(s) serão movidas para \"Geral\"."_s);
        QCOMPARE(home.deleteCategoryText(u"Vazia"_s), u"A categoria \"Vazia\" será removida."_s);
        // "Geral" can never be deleted, since the removed category's tasks move there.
        QVERIFY(!HomeScreenState::canDeleteCategory(u"Geral"_s));
        QVERIFY(HomeScreenState::canDeleteCategory(u"Casa"_s));

        home.removeCategory(u"Casa"_s);
        QTRY_COMPARE(home.categories(), (QStringList{u"Geral"_s, u"Vazia"_s}));
        // Index 1 is "Geral", which ends up with all four tasks.
        home.selectCategory(1);
        // The change feed may report the category gone before the tasks move.
        QTRY_COMPARE(visibleNames(home).size(), 4);
    }

    // The clock is frozen at 10:00 on 10 March, which decides which deadlines count as overdue.
    void viewSearchAndFilterNarrowTheList() {
        Clock::instance().freeze(QDateTime(QDate(2025, 3, 10), QTime(10, 0)));
        runTask(_provider->addCategory(u"Casa"_s));
        add(u"pagar luz"_s, u"Casa"_s, QDateTime(QDate(2025, 3, 9), QTime(23, 59)));
        add(u"pagar água"_s, u"Casa"_s, QDateTime(QDate(2025, 3, 10), QTime(8, 0)));
        add(u"Pagar fornecedor"_s, u"Geral"_s, QDateTime(QDate(2025, 3, 5), QTime(9, 0)));
        add(u"ligar"_s, u"Geral"_s);
        HomeScreenState home(_provider.get());
        QCOMPARE(home.visibleTasks()->count(), 4);

        // Index 2 is "Casa", after "Todas" and "Geral".
        home.selectCategory(2);
        QCOMPARE(home.title(), u"Casa"_s);
        QCOMPARE(visibleNames(home), (QStringList{u"pagar luz"_s, u"pagar água"_s}));

        home.selectCategory(0);
        home.openSearch();
        // The search ignores case: "PAGAR" matches all three tasks that contain "pagar".
        home.setSearchText(u"PAGAR"_s);
        QCOMPARE(home.visibleTasks()->count(), 3);
        // The water bill, due at 08:00 today, is already past but not overdue. The other two
        // matches are overdue.
        home.setDeadlineFilter(0); // overdue: before today, earlier today excluded
        QCOMPARE(visibleNames(home), (QStringList{u"pagar luz"_s, u"Pagar fornecedor"_s}));

        // Closing the search forgets the text, the filter stays.
        home.closeSearch();
        QVERIFY(home.searchText().isEmpty());
        QVERIFY(home.filterActive());
        QCOMPARE(home.visibleTasks()->count(), 2);
        home.clearDeadlineFilter();
        QCOMPARE(home.visibleTasks()->count(), 4);
    }

    // The side panel opens from a width of 700 up, and 699 opens the editor as its own screen.
    void editorPlaceFollowsTheWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("inPanel");
        QTest::newRow("699 opens a screen") << 699 << false;
        QTest::newRow("700 opens the side panel") << 700 << true;
    }
    void editorPlaceFollowsTheWidth() {
        QFETCH(int, width);
        QFETCH(bool, inPanel);
        const Task task = add(u"relatório"_s, u"Geral"_s);
        HomeScreenState home(_provider.get());
        home.setWidth(width);
        QSignalSpy pages(&home, &HomeScreenState::editorPageRequested);

        // In the panel, the panel title and key identify the task. Otherwise the signal carries
        // the task id for the screen to open.
        home.editTask(task.id());
        QCOMPARE(home.sidePanelOpen(), inPanel);
        QCOMPARE(pages.count(), inPanel ? 0 : 1);
        if (inPanel) {
            QCOMPARE(home.sidePanelTitle(), u"Editar tarefa"_s);
            QCOMPARE(home.sidePanelKey(), task.id());
        } else {
            QCOMPARE(pages.first().at(0).toString(), task.id());
        }

        home.newTask();
        QCOMPARE(home.sidePanelOpen(), inPanel);
        if (inPanel)
            QCOMPARE(home.sidePanelTitle(), u"Nova tarefa"_s);
    }

    // Only deleting the panel's own task closes the panel.
    void sidePanelClosesWhenItsTaskIsDeleted() {
        const Task kept = add(u"fica"_s, u"Geral"_s);
        const Task gone = add(u"sai"_s, u"Geral"_s);
        HomeScreenState home(_provider.get());
        home.setWidth(1200);
        home.editTask(gone.id());
        runTask(_provider->deleteTask(kept.id()));
        QVERIFY(home.sidePanelOpen());
        runTask(_provider->deleteTask(gone.id()));
        QVERIFY(!home.sidePanelOpen());
    }
};

QTEST_MAIN(TstHomeScreenState)
#include "tst_home_screen_state.moc"
