/*
 * Reads and writes the user's tasks and categories on the backend. Each operation first gets a
 * client and the signed-in user through signedIn(). It then awaits one or more chained queries on
 * the "tasks" or "categories" table, filtered by user_id except in the two delete-by-id
 * operations. Answers come back as ordered JSON and become Task values or name lists, and an
 * answer of the wrong shape raises RowFormatError. Multi-step operations send their requests one
 * after another through the same Caller, and nothing is kept between calls.
 */
#include "app/services/SupabaseTaskService.h"

#include "app/models/RowFormatError.h"
#include "platform/supabase/AuthException.h"
#include "platform/supabase/NetworkException.h"
#include "platform/supabase/SupabaseClient.h"

#include <QPointer>

using namespace Qt::StringLiterals;
using nlohmann::ordered_json;

namespace {

const QString kTasks = u"tasks"_s;
const QString kCategories = u"categories"_s;

// The backend client to use and the signed-in user, resolved before anything
// is sent. The client is watched, so that a second request of an operation
// never goes to a client that was destroyed during the first.
struct Caller {
    QPointer<SupabaseClient> client;
    QString userId;

    // Called again before every request, so a client destroyed between two requests of one
    // operation makes the later request throw instead of using a dangling reference.
    SupabaseClient& use() const {
        if (!client)
            throw NetworkException(u"The backend client is gone"_s);
        return *client;
    }
};

// A null pointer falls back to the process-wide instance.
SupabaseClient& resolve(SupabaseClient* client) {
    return client ? *client : SupabaseClient::instance();
}

// Fails before any query is built when no user id is available. The Caller watches whichever
// client was resolved.
Caller signedIn(SupabaseClient* given) {
    SupabaseClient& client = resolve(given);
    const std::optional<QString> userId = client.currentUserId();
    if (!userId)
        throw AuthException(u"Not signed in"_s);
    return {&client, *userId};
}

// Converts through std::string, which Qt fills as UTF-8, so the JSON value is a UTF-8 string.
ordered_json text(const QString& value) {
    return value.toStdString();
}

// One column's new value. Built outside the awaited expressions: g++ 12
// cannot keep a braced JSON literal alive across a co_await.
ordered_json setting(const char* column, ordered_json value) {
    // Gives a one-key object, e.g. setting("name", "Casa") yields {"name":"Casa"}.
    ordered_json values = ordered_json::object();
    values[column] = std::move(value);
    return values;
}

} // namespace

QCoro::Task<QList<Task>> SupabaseTaskService::fetchTasks(SupabaseClient* client) {
    // Checked before the query is built, so an anonymous call sends nothing.
    const Caller caller = signedIn(client);
    const ordered_json rows =
        co_await caller.use()
            .from(kTasks)
            .select()
            .eq(u"user_id"_s, caller.userId)
            .order(u"sort_order"_s, PostgrestQuery::Ascending, PostgrestQuery::NullsLast);
    // Any exception from Task::fromSupabase also propagates out of the loop, so one unreadable row
    // fails the whole list.
    if (!rows.is_array())
        throw RowFormatError({}, u"the task list is not an array"_s);
    QList<Task> tasks;
    tasks.reserve(static_cast<qsizetype>(rows.size()));
    for (const ordered_json& row : rows)
        tasks.append(Task::fromSupabase(row));
    co_return tasks;
}

QCoro::Task<QStringList> SupabaseTaskService::fetchCategories(SupabaseClient* client) {
    const Caller caller = signedIn(client);
    const ordered_json rows =
        co_await caller.use()
            .from(kCategories)
            .select(u"name"_s)
            .eq(u"user_id"_s, caller.userId)
            .order(u"sort_order"_s, PostgrestQuery::Ascending, PostgrestQuery::NullsLast);
    // The select asks only for "name", and each row must be an object carrying "name" as a string;
    // one bad row fails the whole list.
    if (!rows.is_array())
        throw RowFormatError({}, u"the category list is not an array"_s);
    QStringList names;
    for (const ordered_json& row : rows) {
        if (!row.is_object() || !row.contains("name") || !row["name"].is_string())
            throw RowFormatError(u"name"_s, u"must be text"_s);
        names.append(QString::fromStdString(row["name"].get<std::string>()));
    }
    co_return names;
}

QCoro::Task<Task> SupabaseTaskService::insertTask(Task task, SupabaseClient* client) {
    const Caller caller = signedIn(client);
    // The stored row is parsed back, so the result carries the values the backend filled in rather
    // than the ones sent.
    const ordered_json row =
        co_await caller.use().from(kTasks).insert(task.toSupabase(caller.userId)).single();
    co_return Task::fromSupabase(row);
}

QCoro::Task<> SupabaseTaskService::updateTask(Task task, SupabaseClient* client) {
    const Caller caller = signedIn(client);
    // The whole row from toSupabase is written, with user_id taken from the session. The match is
    // on id alone.
    co_await caller.use()
        .from(kTasks)
        .update(task.toSupabase(caller.userId))
        .eq(u"id"_s, task.id());
}

QCoro::Task<> SupabaseTaskService::deleteTask(QString id, SupabaseClient* client) {
    // Uses resolve() rather than signedIn(), so no session check is made and the match is on id
    // alone.
    co_await resolve(client).from(kTasks).deleteRows().eq(u"id"_s, id);
}

QCoro::Task<> SupabaseTaskService::deleteTasks(QStringList ids, SupabaseClient* client) {
    // One request removes every row whose id is in the list.
    co_await resolve(client).from(kTasks).deleteRows().in(u"id"_s, ids);
}

QCoro::Task<> SupabaseTaskService::insertCategory(QString name, int position,
                                                  SupabaseClient* client) {
    const Caller caller = signedIn(client);
    // sort_order is written as given; nothing checks for a clash with an existing position.
    ordered_json row = ordered_json::object();
    row["user_id"] = text(caller.userId);
    row["name"] = text(name);
    row["sort_order"] = position;
    co_await caller.use().from(kCategories).insert(std::move(row));
}

QCoro::Task<> SupabaseTaskService::ensureDefaultCategory(SupabaseClient* client) {
    // signedIn() is inside the try, so a missing session is swallowed along with backend and
    // network errors.
    try {
        const Caller caller = signedIn(client);
        const ordered_json existing = co_await caller.use()
                                          .from(kCategories)
                                          .select(u"id"_s)
                                          .eq(u"user_id"_s, caller.userId)
                                          .eq(u"name"_s, Task::kDefaultCategory)
                                          .maybeSingle();
        // A non-null answer means a category with the default name already exists for this user,
        // so nothing is inserted.
        if (!existing.is_null())
            co_return;
        ordered_json row = ordered_json::object();
        row["user_id"] = text(caller.userId);
        row["name"] = text(Task::kDefaultCategory);
        // Position 0 sorts it first under the ascending order used by fetchCategories.
        row["sort_order"] = 0;
        co_await caller.use().from(kCategories).insert(std::move(row));
    } catch (...) {
        // The default category is recreated on the next load; nothing to report.
    }
}

QCoro::Task<> SupabaseTaskService::renameCategory(QString oldName, QString newName,
                                                  SupabaseClient* client) {
    const Caller caller = signedIn(client);
    // Both requests filter by user_id as well as the name, so other users' rows with the same name
    // are untouched.
    co_await caller.use()
        .from(kCategories)
        .update(setting("name", text(newName)))
        .eq(u"user_id"_s, caller.userId)
        .eq(u"name"_s, oldName);
    // Tasks refer to their category by name, so they follow in a second step.
    co_await caller.use()
        .from(kTasks)
        .update(setting("category", text(newName)))
        .eq(u"user_id"_s, caller.userId)
        .eq(u"category"_s, oldName);
}

QCoro::Task<> SupabaseTaskService::deleteCategory(QString name, SupabaseClient* client) {
    const Caller caller = signedIn(client);
    co_await caller.use()
        .from(kCategories)
        .deleteRows()
        .eq(u"user_id"_s, caller.userId)
        .eq(u"name"_s, name);
    // Tasks are moved to the default category only after the delete has succeeded; if this second
    // request fails, they keep the removed name.
    co_await caller.use()
        .from(kTasks)
        .update(setting("category", text(Task::kDefaultCategory)))
        .eq(u"user_id"_s, caller.userId)
        .eq(u"category"_s, name);
}

QCoro::Task<> SupabaseTaskService::reorderCategories(QStringList names, SupabaseClient* client) {
    const Caller caller = signedIn(client);
    // Positions follow list indexes, e.g. ["Casa","Trabalho"] writes 0 then 1. A failure midway
    // leaves the earlier positions already written.
    for (qsizetype position = 0; position < names.size(); ++position) {
        co_await caller.use()
            .from(kCategories)
            .update(setting("sort_order", position))
            .eq(u"user_id"_s, caller.userId)
            .eq(u"name"_s, names[position]);
    }
}
