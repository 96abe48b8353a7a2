// The home screen in the real window on the local backend, used the way a
// user would: categories through the drawer and its dialogs, search, the
// deadline filter, the sort sheet, quick edits on cards, dragging, the side
// panel, and changes made by another device.
#include "HomeTestSession.h"
#include "app/screens/HomeScreenState.h"
#include "platform/PreferenceStore.h"
#include "platform/supabase/SupabaseAuth.h"
#include "platform/supabase/SupabaseClient.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// Drives the home screen through the real window the way a user would, with each test slot
// starting on a freshly signed-up user and ending with the task list cleared and the user signed
// out. The helpers wrap HomeTestSession: they find items by accessible name inside a named scope,
// open the drawer and pick entries, long-press a category to reach its menu, and find task cards
// by their accessible name. `otherDevice` builds a second client for the same user, so the rows it
// writes reach this window only through the backend and its change feed. Each test checks what the
// window shows, what TaskProvider holds, or both.
class TestHomeScreen : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<HomeTestSession> _session;
    int _users = 0;

    AuthTestWindow& ui() { return _session->ui(); }
    TaskProvider& tasks() { return _session->tasks(); }
    QQuickItem* within(const QString& scope, const QString& name) {
        return _session->within(scope, name);
    }
    void clickIn(const QString& scope, const QString& name) { _session->clickIn(scope, name); }
    void clickNamed(const QString& name) { _session->clickNamed(name); }
    void openDrawer() { _session->openDrawer(); }
    void drawerAction(const QString& entry) { _session->drawerAction(entry); }

    // Presses at the centre and holds for the platform's press-and-hold interval plus a 200 ms
    // margin, so the hold is recognised. The release comes at the same point, so the press is
    // never taken as a drag.
    void longPress(QQuickItem* item) {
        const QPoint centre =
            item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mousePress(ui().window(), Qt::LeftButton, {}, centre);
        QTest::qWait(QGuiApplication::styleHints()->mousePressAndHoldInterval() + 200);
        QTest::mouseRelease(ui().window(), Qt::LeftButton, {}, centre);
    }

    void typeInto(const QString& objectName, const QString& text) {
        _session->typeInto(objectName, text);
    }

    // The drawer slides in, so the entry is pressed only once it stands still; a moving entry
    // could take the press at the wrong point.
    void openCategoryMenu(const QString& category) {
        openDrawer();
        QQuickItem* entry = nullptr;
        QTRY_VERIFY((entry = within(u"drawerContent"_s, category)));
        QVERIFY(HomeTestSession::settle(entry));
        longPress(entry);
        QTRY_VERIFY(ui().byObjectName(u"categoryMenuContent"_s));
    }

    QString viewTitle() { return ui().shownText(u"viewTitle"_s); }

    // Returns the first visible item whose accessible name is the task name, or null when no card
    // shows it; the filter and search checks rely on that null.
    QQuickItem* card(const QString& name) { return ui().byAccessibleName(name); }

    // Searches only inside the card for `taskName`, so a control with the same name on another
    // card is never hit.
    QQuickItem* inCard(const QString& taskName, const QString& name) {
        return QuickDriver::findItem(card(taskName), [&](QQuickItem* item) {
            return QuickDriver::accessibleName(item) == name;
        });
    }

    // Goes through TaskProvider, so the local list and the backend both get the task. By default
    // it has no notes, priority 2, no deadline and the "Geral" category.
    Task add(const QString& name, const QString& category = u"Geral"_s, int priority = 2,
             std::optional<QDateTime> deadline = std::nullopt) {
        return runTask(tasks().addTask(name, category, deadline, {}, priority));
    }

    // Another device of the same user: its own client, signed in separately.
    struct OtherDevice {
        // Each device keeps its session in its own temporary directory, so it does not overwrite
        // the main client's stored session. `client` is declared after `dir`, so the client is
        // destroyed first.
        QTemporaryDir dir;
        std::unique_ptr<SupabaseClient> client;
    };
    // Reuses the main client's URL and key, so both talk to the same backend. It signs in with the
    // session's email and shared password, so it only works after `init` has signed that user up.
    std::unique_ptr<OtherDevice> otherDevice() {
        auto device = std::make_unique<OtherDevice>();
        SupabaseOptions options;
        options.storageDir = device->dir.path();
        options.storageKey = u"other-device"_s;
        const SupabaseClient& main = SupabaseClient::instance();
        device->client = std::make_unique<SupabaseClient>(main.url(), main.key(), options);
        runTask(device->client->start());
        runTask(device->client->auth().signInWithPassword(
            _session->email(), QString::fromLatin1(HomeTestSession::kPassword)));
        return device;
    }

private slots:
    void initTestCase() {
        _session = HomeTestSession::startForTests();
        QVERIFY(_session->ok());
    }

    // The counter gives each test a new email, so every test starts with an empty task list and
    // only the default category.
    void init() { QVERIFY(_session->signInAndShowHome(u"user%1@example.com"_s.arg(++_users))); }

    // Clears the local list and signs out, so the next `init` can sign up another user on the same
    // window.
    void cleanup() {
        tasks().clear();
        runTask(AuthService::signOut());
    }

    void cleanupTestCase() { _session.reset(); }

    void categoriesAreManagedFromTheDrawer() {
        drawerAction(u"Nova categoria"_s);
        // Only spaces: the dialog stays and nothing is created.
        typeInto(u"newCategoryField"_s, u"   "_s);
        clickIn(u"newCategoryDialogButtons"_s, u"Criar"_s);
        // The dialog still being open is the sign that the blank name was refused.
        QVERIFY(ui().byObjectName(u"newCategoryField"_s));
        QCOMPARE(tasks().categories(), QStringList{u"Geral"_s});
        typeInto(u"newCategoryField"_s, u"Casa"_s);
        clickIn(u"newCategoryDialogButtons"_s, u"Criar"_s);
        QTRY_COMPARE(tasks().categories(), (QStringList{u"Geral"_s, u"Casa"_s}));
        QTRY_VERIFY(!ui().byObjectName(u"newCategoryField"_s));

        openDrawer();
        clickIn(u"drawerContent"_s, u"Casa"_s);
        QTRY_COMPARE(viewTitle(), u"Casa"_s);

        // A new category brings the view back to "Todas".
        drawerAction(u"Nova categoria"_s);
        typeInto(u"newCategoryField"_s, u"Trabalho"_s);
        QTest::keyClick(ui().window(), Qt::Key_Return);
        // Three categories: "Geral", "Casa" and the new "Trabalho".
        QTRY_COMPARE(tasks().categories().size(), 3);
        QTRY_COMPARE(viewTitle(), u"Todas"_s);

        // Renaming, confirmed with Enter.
        openCategoryMenu(u"Casa"_s);
        clickIn(u"categoryMenuContent"_s, u"Renomear"_s);
        typeInto(u"renameField"_s, u"Lar"_s);
        QTest::keyClick(ui().window(), Qt::Key_Return);
        QTRY_COMPARE(tasks().categories(), (QStringList{u"Geral"_s, u"Lar"_s, u"Trabalho"_s}));

        // The default category can be renamed but not deleted.
        QTRY_VERIFY(!ui().byObjectName(u"renameField"_s));
        openCategoryMenu(u"Geral"_s);
        QVERIFY(within(u"categoryMenuContent"_s, u"Renomear"_s));
        QVERIFY(!within(u"categoryMenuContent"_s, u"Deletar categoria"_s));
    }

    void deletingACategoryMovesItsTasks() {
        runTask(tasks().addCategory(u"Casa"_s));
        for (const QString& name : {u"varrer"_s, u"lavar"_s, u"passar"_s})
            add(name, u"Casa"_s);
        openCategoryMenu(u"Casa"_s);
        clickIn(u"categoryMenuContent"_s, u"Deletar categoria"_s);
        QTRY_VERIFY(ui().byObjectName(u"deleteText"_s));
        // The count 3 comes from the three tasks added to "Casa", and "Geral" is named as their
        // new home.
        QCOMPARE(
            ui().shownText(u"deleteText"_s),
            u"A categoria \"Casa\" será removida e 3 tarefa(s) serão movidas para \"Geral\"."_s);
        clickIn(u"deleteDialogButtons"_s, u"Deletar"_s);
        QTRY_COMPARE(tasks().categories(), QStringList{u"Geral"_s});
        // The change feed may report the category gone before the tasks move.
        QTRY_COMPARE(tasks().tasksForCategory(u"Geral"_s).size(), 3);
    }

    void searchFilterAndSortNarrowAndOrderTheList() {
        const QDate today = QDate::currentDate();
        // "casa nova" is due today, "pagar luz" was due yesterday and "ligar" has no deadline.
        // With "Atrasadas" selected, only "pagar luz" stays.
        add(u"casa nova"_s, u"Geral"_s, 1, QDateTime(today, QTime(23, 59)));
        add(u"pagar luz"_s, u"Geral"_s, 5, QDateTime(today.addDays(-1), QTime(12, 0)));
        add(u"ligar"_s, u"Geral"_s, 3);
        QTRY_VERIFY(card(u"ligar"_s));

        clickNamed(u"Buscar"_s);
        QTRY_VERIFY(ui().byObjectName(u"searchField"_s));
        QTRY_VERIFY(ui().byObjectName(u"searchField"_s)->hasActiveFocus());
        // Typed in upper case while the card reads "casa nova", so the search is shown to ignore
        // case.
        ui().typeText(u"CASA"_s);
        QTRY_VERIFY(!card(u"ligar"_s));
        QVERIFY(card(u"casa nova"_s));
        clickNamed(u"Fechar busca"_s);
        QTRY_VERIFY(card(u"ligar"_s));

        drawerAction(u"Filtrar por prazo"_s);
        clickIn(u"filterSheetContent"_s, u"Atrasadas"_s);
        QTRY_VERIFY(!card(u"casa nova"_s));
        QVERIFY(card(u"pagar luz"_s));
        QVERIFY(!card(u"ligar"_s));
        QVERIFY(ui().byObjectName(u"filterDot"_s));
        drawerAction(u"Filtrar por prazo"_s);
        clickIn(u"filterSheetContent"_s, u"Limpar"_s);
        QTRY_VERIFY(card(u"ligar"_s));
        QVERIFY(!ui().byObjectName(u"filterDot"_s));

        // Handles show while the list is in manual order, before any sort is chosen.
        QVERIFY(ui().byObjectName(u"dragHandle"_s));
        drawerAction(u"Ordenar"_s);
        clickIn(u"sortSheetContent"_s, u"Por prioridade"_s);
        QTRY_COMPARE(tasks().sortMode(), SortMode::Priority);
        // The chosen sort is also stored in the preference store under this key, and this checks
        // the integer stored for the priority mode.
        QCOMPARE(PreferenceStore::instance().getInt(u"velmar_sort_mode"_s), 3);
        // Only the manual order can be dragged.
        QTRY_VERIFY(!ui().byObjectName(u"dragHandle"_s));
        // "pagar luz" has priority 5, the highest of the three, so it heads the list sorted by
        // priority.
        QCOMPARE(tasks().tasks().first().name(), u"pagar luz"_s);
        // Neither the sort mode nor its stored preference is reset in `cleanup`, and later tests
        // need the manual order to drag.
        tasks().setSortMode(SortMode::Manual);
    }

    void cardQuickEditsGoThroughTheTaskList() {
        const Task task = add(u"relatório"_s, u"Geral"_s, 5);
        QTRY_VERIFY(card(u"relatório"_s));

        // Starting from 5, one tap brings the priority to 1, so the value wraps around from the
        // top.
        QuickDriver::click(inCard(u"relatório"_s, u"Tap para mudar prioridade"_s));
        QTRY_COMPARE(tasks().taskById(task.id())->priority(), 1);

        // Only spaces keep the old name; a real name is saved with Enter.
        QuickDriver::click(inCard(u"relatório"_s, u"Editar nome"_s));
        QTRY_VERIFY(ui().byObjectName(u"inlineNameField"_s)->hasActiveFocus());
        QTest::keySequence(ui().window(), QKeySequence::SelectAll);
        ui().typeText(u"   "_s);
        QTest::keyClick(ui().window(), Qt::Key_Return);
        QTRY_VERIFY(!ui().byObjectName(u"inlineNameField"_s));
        QCOMPARE(tasks().taskById(task.id())->name(), u"relatório"_s);
        QuickDriver::click(inCard(u"relatório"_s, u"Editar nome"_s));
        QTRY_VERIFY(ui().byObjectName(u"inlineNameField"_s)->hasActiveFocus());
        QTest::keySequence(ui().window(), QKeySequence::SelectAll);
        ui().typeText(u"Resumo"_s);
        QTest::keyClick(ui().window(), Qt::Key_Return);
        QTRY_COMPARE(tasks().taskById(task.id())->name(), u"Resumo"_s);

        QTRY_VERIFY(card(u"Resumo"_s));
        QuickDriver::click(inCard(u"Resumo"_s, u"Concluir Resumo"_s));
        QTRY_VERIFY(tasks().taskById(task.id())->isDone());
        // A done card offers no quick edits and no drag handle.
        QTRY_VERIFY(inCard(u"Resumo"_s, u"Reabrir Resumo"_s));
        QVERIFY(!inCard(u"Resumo"_s, u"Tap para mudar prioridade"_s));
        QVERIFY(!ui().byObjectName(u"dragHandle"_s));
    }

    void draggingAHandleReordersOpenTasks() {
        add(u"primeira"_s);
        add(u"segunda"_s);
        add(u"terceira"_s);
        QTRY_VERIFY(card(u"terceira"_s));
        QQuickItem* handle = ui().byAccessibleName(u"Arrastar primeira"_s);
        QQuickItem* last = card(u"terceira"_s);
        QVERIFY(handle && last);
        // Waits for layout to finish, so the positions mapped below match where the items are
        // drawn.
        QVERIFY(QQuickTest::qWaitForPolish(ui().window()));
        const QPoint from =
            handle->mapToScene({handle->width() / 2, handle->height() / 2}).toPoint();
        // Drops three quarters of the way down the last card, past its middle, so the dragged task
        // lands below it.
        const QPoint to = last->mapToScene({last->width() / 2, last->height() * 0.75}).toPoint();
        QTest::mousePress(ui().window(), Qt::LeftButton, {}, from);
        // Ten small moves instead of one jump, so the drag gesture is recognised before the
        // release.
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(ui().window(), from + (to - from) * step / 10);
        QTest::mouseRelease(ui().window(), Qt::LeftButton, {}, to);
        // "primeira" moved from first to last, so "segunda" is now first.
        QTRY_COMPARE(tasks().tasks().last().name(), u"primeira"_s);
        QCOMPARE(tasks().tasks().first().name(), u"segunda"_s);
    }

    void editorPlaceSwitchesAt700Pixels() {
        const Task task = add(u"relatório"_s);
        QTRY_VERIFY(card(u"relatório"_s));
        auto* home = ui().currentPage()->findChild<HomeScreenState*>();
        QVERIFY(home);
        // 699 is one pixel below the switch point, so the editor opens as a page.
        ui().window()->resize(699, 720);
        QTRY_VERIFY(!home->wide());
        QTRY_VERIFY(QQuickTest::qWaitForPolish(ui().window()));
        // The click is handled at once: a narrow window opens no panel.
        QuickDriver::click(ui().byObjectName(u"taskTitle"_s));
        QVERIFY(!ui().byObjectName(u"sidePanel"_s));
        QTRY_COMPARE(ui().currentPage()->objectName(), u"taskEditScreen"_s);
        Navigator::instance()->pop();
        QVERIFY(ui().waitForPage(u"screens/HomeScreen.qml"_s));

        // Exactly 700 is already wide, so the switch point is inclusive.
        ui().window()->resize(700, 720);
        QTRY_VERIFY(home->wide());
        QTRY_VERIFY(QQuickTest::qWaitForPolish(ui().window()));
        QuickDriver::click(ui().byObjectName(u"taskTitle"_s));
        QTRY_VERIFY(ui().byObjectName(u"sidePanel"_s));
        QCOMPARE(ui().shownText(u"sidePanelTitle"_s), u"Editar tarefa"_s);

        // Deleted on another device: the panel closes by itself.
        auto device = otherDevice();
        // The row is deleted by the other client straight on the backend; the panel closing shows
        // that the change feed reached this window.
        runTask(device->client->from(u"tasks"_s).deleteRows().eq(u"id"_s, task.id()).execute());
        QTRY_VERIFY(!ui().byObjectName(u"sidePanel"_s));
        QTRY_VERIFY(!card(u"relatório"_s));
    }

    void aTaskAddedOnAnotherDeviceAppears() {
        auto device = otherDevice();
        // Only the name and the timestamps are set; every other field keeps the Task default.
        const Task remote({.name = u"vinda de longe"_s,
                           .dateAdded = QDateTime::currentDateTime(),
                           .lastModified = QDateTime::currentDateTime()});
        runTask(device->client->from(u"tasks"_s)
                    .insert(remote.toSupabase(*device->client->currentUserId()))
                    .single()
                    .execute());
        QTRY_VERIFY(card(u"vinda de longe"_s));
    }
};

QTEST_MAIN(TestHomeScreen)
#include "tst_home_screen.moc"
