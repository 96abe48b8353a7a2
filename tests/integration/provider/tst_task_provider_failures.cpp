/*
 * Runs each provider operation with the backend stopped. It checks whether the failure surfaces as
 * a NetworkException or as a log line with a given prefix, and whether the task and category lists
 * still equal their state from before. init restarts the backend when the previous test stopped
 * it, rebuilds the data and provider, then stops the backend. It installs the message handler only
 * after that, so setup messages are not recorded.
 */
#include "TestBackend.h"
#include "app/models/Task.h"
#include "app/providers/TaskProvider.h"
#include "app/services/NotificationService.h"
#include "common/RunTask.h"
#include "platform/notifications/RecordingNotifier.h"
#include "platform/supabase/NetworkException.h"
#include "platform/supabase/SupabaseClient.h"

#include <QStandardPaths>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

/// An operation on the provider, given the identifiers of its two tasks.
using Operation = std::function<QCoro::Task<>(TaskProvider&, QStringList)>;
// Registering Operation lets a QTest data column hold it.
Q_DECLARE_METATYPE(Operation)

namespace {

// A global because the message handler is a plain function with nowhere else to write.
QStringList gLog;

void recordMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    gLog.append(message);
}

// Matches by line start, so a prefix like "bulkDelete error: " fits whatever follows it.
bool logged(const QString& prefix) {
    return std::any_of(gLog.cbegin(), gLog.cend(),
                       [&](const QString& line) { return line.startsWith(prefix); });
}

} // namespace

/// What each operation leaves behind when the backend cannot be reached:
/// operations that call the backend first change nothing, those that change
/// the lists first keep their change; the first kind either passes the
/// failure on or logs it after the operation's prefix.
class TstTaskProviderFailures : public QObject {
    Q_OBJECT

    std::unique_ptr<TestBackend> _backend;
    std::unique_ptr<SupabaseClient> _client;
    std::unique_ptr<NotificationService> _notifications;
    std::unique_ptr<TaskProvider> _provider;
    QString _userId;
    QStringList _ids;
    // True once init has stopped the backend, so the next init knows to restart it.
    bool _stopped = false;

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        _backend = std::make_unique<TestBackend>();
        _client = _backend->newClient();
        _userId = TestBackend::signUp(*_client, u"failures@example.com"_s);
        _notifications =
            std::make_unique<NotificationService>(std::make_unique<RecordingNotifier>());
        runTask(_notifications->init());
    }

    // Two tasks (the first with a subtask) and a second category, then the
    // backend goes away.
    void init() {
        // Restart keeps the data and port, so the client's session still works.
        if (_stopped)
            _backend->restart();
        _stopped = false;
        runTask(_client->from(u"tasks"_s).deleteRows().eq(u"user_id"_s, _userId).execute());
        runTask(_client->from(u"categories"_s).deleteRows().eq(u"user_id"_s, _userId).execute());
        _provider = std::make_unique<TaskProvider>(_client.get(), _notifications.get());
        runTask(_provider->loadFromSupabase());
        // Left-to-right evaluation makes _ids[0] task "a", with subtask "s1", and _ids[1] task
        // "b".
        _ids =
            QStringList{runTask(_provider->addTask(u"a"_s, u"Geral"_s, std::nullopt, {}, 2,
                                                   {.subtasks = {Subtask(u"s1"_s, u"um"_s)}}))
                            .id(),
                        runTask(_provider->addTask(u"b"_s, u"Geral"_s, std::nullopt, {}, 2)).id()};
        runTask(_provider->addCategory(u"Casa"_s));
        // Stopping after all setup calls lets them succeed.
        _backend->stop();
        _stopped = true;
        gLog.clear();
        qInstallMessageHandler(recordMessage);
    }

    void cleanup() {
        // The default handler comes back before the provider is destroyed, so teardown messages
        // are not recorded.
        qInstallMessageHandler(nullptr);
        _provider.reset();
    }

    void withoutBackend_data() {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("logPrefix");
        QTest::addColumn<bool>("localChangeStays");

        const auto row = [](const char* name, Operation operation, const QString& prefix,
                            bool stays) { QTest::newRow(name) << operation << prefix << stays; };
        // Backend first: the lists stay as they were.
        row(
            "loadFromSupabase", [](TaskProvider& p, QStringList) { return p.loadFromSupabase(); },
            u"loadFromSupabase error: "_s, false);
        row(
            "deleteTask", [](TaskProvider& p, QStringList ids) { return p.deleteTask(ids[0]); },
            u"deleteTask error: "_s, false);
        row(
            "bulkDelete", [](TaskProvider& p, QStringList ids) { return p.bulkDelete(ids); },
            u"bulkDelete error: "_s, false);
        row(
            "renameCategory",
            [](TaskProvider& p, QStringList) { return p.renameCategory(u"Casa"_s, u"Lar"_s); },
            u"renameCategory error: "_s, false);
        row(
            "removeCategory",
            [](TaskProvider& p, QStringList) { return p.removeCategory(u"Casa"_s); },
            u"removeCategory error: "_s, false);
        // addCategory reports its failure under the _ensureCategory prefix, not its own name.
        row(
            "addCategory", [](TaskProvider& p, QStringList) { return p.addCategory(u"Nova"_s); },
            u"_ensureCategory error: "_s, false);
        // An empty prefix means the failure must come out as a NetworkException instead of a log
        // line.
        row(
            "updateTask",
            [](TaskProvider& p, QStringList ids) {
                return p.updateTask(p.taskById(ids[0])->copyWith({.name = u"z"_s}));
            },
            QString(), false);
        row(
            "completeTask", [](TaskProvider& p, QStringList ids) { return p.completeTask(ids[0]); },
            QString(), false);
        row(
            "addTask",
            [](TaskProvider& p, QStringList) -> QCoro::Task<> {
                co_await p.addTask(u"c"_s, u"Geral"_s, std::nullopt, {}, 2);
            },
            QString(), false);
        // Lists first: the change stays, the backend failure is logged or
        // passed on.
        row(
            "toggleSubtask",
            [](TaskProvider& p, QStringList ids) { return p.toggleSubtask(ids[0], u"s1"_s); },
            u"toggleSubtask error: "_s, true);
        row(
            "reorderCategoryByList",
            [](TaskProvider& p, QStringList) {
                return p.reorderCategoryByList({u"Casa"_s, u"Geral"_s});
            },
            u"reorderCategoryByList error: "_s, true);
        row(
            "reorderTasks",
            [](TaskProvider& p, QStringList) {
                return p.reorderTasks(p.tasksForCategory(u"Geral"_s), 0, 2);
            },
            u"reorder error: "_s, true);
        row(
            "bulkComplete", [](TaskProvider& p, QStringList ids) { return p.bulkComplete(ids); },
            u"bulkComplete error: "_s, true);
        row(
            "bulkSetDeadline",
            [](TaskProvider& p, QStringList ids) {
                return p.bulkSetDeadline(ids, QDateTime(QDate(2030, 1, 1), QTime(9, 0)));
            },
            u"bulkSetDeadline error: "_s, true);
        row(
            "bulkMoveCategory",
            [](TaskProvider& p, QStringList ids) { return p.bulkMoveCategory(ids, u"Casa"_s); },
            u"bulkMove error: "_s, true);
        // Changes the lists first yet still throws, so its local change is kept while the caller
        // gets the exception.
        row(
            "addSubtasks",
            [](TaskProvider& p, QStringList ids) { return p.addSubtasks(ids[0], {u"x"_s}); },
            QString(), true);
    }

    void withoutBackend() {
        QFETCH(Operation, operation);
        QFETCH(QString, logPrefix);
        QFETCH(bool, localChangeStays);

        const QList<Task> tasksBefore = _provider->tasks();
        const QStringList categoriesBefore = _provider->categories();

        // With no prefix, the exception is expected. Otherwise the call returns normally and the
        // test waits for the log line, printing the whole log if it never comes.
        if (logPrefix.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(NetworkException, runTask(operation(*_provider, _ids)));
        } else {
            runTask(operation(*_provider, _ids));
            QVERIFY2(eventually([&] { return logged(logPrefix); }), qPrintable(gLog.join(u'\n')));
        }
        const bool unchanged =
            _provider->tasks() == tasksBefore && _provider->categories() == categoriesBefore;
        // The lists must differ from the snapshot exactly for operations whose local change stays.
        QCOMPARE(unchanged, !localChangeStays);
    }
};

QTEST_GUILESS_MAIN(TstTaskProviderFailures)
#include "tst_task_provider_failures.moc"
