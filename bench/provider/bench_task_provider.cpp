// Loads 10,000 tasks through the task provider from an in-process local
// backend, then times the sorted view in each mode and the per-category view.
// Prints its figures; asserts nothing.

#include "app/models/Task.h"
#include "app/providers/TaskProvider.h"
#include "app/services/NotificationService.h"
#include "common/RunTask.h"
#include "localbackend/LocalBackend.h"
#include "platform/notifications/RecordingNotifier.h"
#include "platform/supabase/SupabaseAuth.h"
#include "platform/supabase/SupabaseClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kTasks = 10000;
constexpr int kCategories = 10;
constexpr int kBatch = 1000;
// Each timed call is repeated this many times, and the median is reported.
constexpr int kRounds = 5;

// A varied list: some done, some without deadline, priorities 1..5, and
// manual positions that are not the insertion order.
nlohmann::ordered_json taskRows(const QString& userId, int from, int count) {
    // A fixed local-time base keeps the rows identical across runs. For example, i = 6 is pending
    // with no deadline (6 is a multiple of 3), priority 2, no notes, "Categoria 6", manualOrder
    // 47514 % 10000 = 7514, and added 360 s before the base. Other deadlines are `i % 500` hours
    // after the base.
    const QDateTime base(QDate(2025, 3, 1), QTime(8, 0), Qt::LocalTime);
    auto rows = nlohmann::ordered_json::array();
    for (int i = from; i < from + count; ++i) {
        Task task(Task::Fields{
            .name = u"Tarefa %1"_s.arg(i),
            .status = i % 4 == 0 ? TaskStatus::Done : TaskStatus::Pending,
            .deadline = i % 3 == 0 ? std::nullopt : std::optional(base.addSecs(3600LL * (i % 500))),
            .priority = 1 + i % 5,
            .notes = i % 2 ? u"notas da tarefa %1"_s.arg(i) : QString(),
            .category = u"Categoria %1"_s.arg(i % kCategories),
            .manualOrder = (i * 7919) % kTasks,
            .dateAdded = base.addSecs(-60LL * i),
            .lastModified = base,
        });
        // Each row is converted to the backend's form, stamped with `userId`.
        rows.push_back(task.toSupabase(userId));
    }
    return rows;
}

// Takes its own copy to sort. With kRounds = 5 values it returns the third smallest, at index 2.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs `run` kRounds times and returns the median duration in fractional milliseconds.
template <typename F> double medianMs(F&& run) {
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Qt's test mode points standard paths away from the user's real folders.
    QStandardPaths::setTestModeEnabled(true);
    // The backend's data and the client's storage both live under this directory, which is removed
    // when it goes out of scope.
    QTemporaryDir dir;
    localbackend::LocalBackend::Options options;
    options.dataDir = dir.filePath(u"backend"_s);
    localbackend::LocalBackend backend(options);
    if (!backend.start()) {
        std::fprintf(stderr, "backend: %s\n", qPrintable(backend.errorString()));
        return 1;
    }
    SupabaseOptions clientOptions;
    clientOptions.persistSession = false;
    clientOptions.storageDir = dir.filePath(u"client"_s);
    SupabaseClient client(QUrl(backend.url()), backend.publishableKey(), clientOptions);
    runTask(client.start());
    runTask(client.auth().signUp(u"bench@example.com"_s, u"s3cret-password"_s));
    // The id of the account just signed up; the rows inserted below are stamped with it.
    const QString userId = client.currentUserId().value_or(QString());

    QElapsedTimer timer;
    timer.start();
    // Ten inserts of 1000 rows each, with `from` taking the values 0, 1000 and so on up to 9000.
    for (int from = 0; from < kTasks; from += kBatch)
        runTask(client.from(u"tasks"_s).insert(taskRows(userId, from, kBatch)).execute());
    std::printf("insert %d tasks in batches of %d: %lld ms\n", kTasks, kBatch, timer.elapsed());

    NotificationService notifications(std::make_unique<RecordingNotifier>());
    TaskProvider provider(&client, &notifications);
    timer.restart();
    // Times a full load through the provider and prints how many tasks it holds.
    runTask(provider.loadFromSupabase());
    std::printf("loadFromSupabase: %lld ms, %lld tasks\n", timer.elapsed(),
                static_cast<long long>(provider.tasks().size()));

    // Sets each sort mode, then takes the median of five calls to `tasks()` and to
    // `tasksForCategory`. "Categoria 3" holds the 1000 rows where i % 10 == 3.
    for (const auto& [mode, name] :
         {std::pair{SortMode::Manual, "manual"}, std::pair{SortMode::Deadline, "deadline"},
          std::pair{SortMode::DateAdded, "dateAdded"}, std::pair{SortMode::Priority, "priority"}}) {
        provider.setSortMode(mode);
        // The result is discarded; only the call's duration is measured.
        const double tasksMs = medianMs([&] { (void)provider.tasks(); });
        const double categoryMs =
            medianMs([&] { (void)provider.tasksForCategory(u"Categoria 3"_s); });
        std::printf("sort %-9s tasks(): %7.2f ms   tasksForCategory(): %6.2f ms (median of %d)\n",
                    name, tasksMs, categoryMs, kRounds);
    }
    // Puts the provider back in manual order before exiting.
    provider.setSortMode(SortMode::Manual);
    return 0;
}
