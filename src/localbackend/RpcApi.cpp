/*
 * Serves the remote procedures. handle resolves the caller and gathers arguments from the query
 * string (GET) or from a JSON object body (POST). It checks the argument names against a fixed
 * signature table, then applies the access rules and dispatches either to the read procedures,
 * stats and listUsers, or to the ban and delete changes. The checks run in a fixed order, so a
 * malformed call gets the 404 failure before the caller's rights are looked at. Every TableFailure
 * raised along the way becomes an error response.
 */
#include "localbackend/RpcApi.h"

#include "localbackend/Accounts.h"
#include "localbackend/ApiRequest.h"
#include "localbackend/Caller.h"
#include "localbackend/ColumnCodec.h"
#include "localbackend/Database.h"
#include "localbackend/RestApi.h"
#include "localbackend/TableFailure.h"
#include "localbackend/Timestamp.h"
#include "platform/Clock.h"

#include <QDate>
#include <QSqlQuery>

#include <map>

namespace localbackend {

namespace {
// Parameters of each procedure; a call must name exactly these (those with
// defaults may be left out).
struct Signature {
    QStringList required;
    QStringList optional;
};

// is_admin and admin_get_stats take no parameters and admin_list_users takes only optional ones;
// the delete and ban procedures take only required ones. A name missing from this map is an
// unknown procedure.
const std::map<QString, Signature>& signatures() {
    static const std::map<QString, Signature> known = {
        {QStringLiteral("is_admin"), {}},
        {QStringLiteral("admin_get_stats"), {}},
        {QStringLiteral("admin_list_users"),
         {{}, {QStringLiteral("p_search"), QStringLiteral("p_limit"), QStringLiteral("p_offset")}}},
        {QStringLiteral("admin_delete_user"), {{QStringLiteral("p_user_id")}, {}}},
        {QStringLiteral("admin_ban_user"),
         {{QStringLiteral("p_user_id"), QStringLiteral("p_ban")}, {}}},
    };
    return known;
}

// Sorts the given names so the message reads the same whatever their order. For example,
// {p_user_id, p_extra} gives "public.admin_delete_user(p_extra, p_user_id)".
[[noreturn]] void notFound(const QString& name, const QStringList& given) {
    QStringList sorted = given;
    sorted.sort();
    throw TableFailure(
        404, QStringLiteral("PGRST202"),
        QStringLiteral("Could not find the function public.%1(%2) in the schema cache")
            .arg(name, sorted.join(QStringLiteral(", "))),
        QStringLiteral("Searched for the function public.%1 with parameters %2 or "
                       "with a single unnamed json/jsonb parameter, but no matches "
                       "were found in the schema cache.")
            .arg(name, sorted.join(QStringLiteral(", ")))
            .toStdString());
}

// A column description used only to pass the argument through the same type conversion as table
// values, so the codec's failures for an id it cannot hold reach the caller.
const Column& uuidArgument() {
    static const Column column{
        QStringLiteral("p_user_id"), ColumnType::Uuid, true, ColumnDefault::Null, {}};
    return column;
}

QString userIdArgument(const Json& args) {
    const QVariant id = ColumnCodec::fromJson(uuidArgument(), args.value("p_user_id", Json()));
    return id.toString();
}

// The JSON key read is `name`, while the column description stays the same whatever key is read;
// any nonzero stored value counts as true.
bool boolArgument(const Json& args, const char* name) {
    static const Column column{
        QStringLiteral("p_ban"), ColumnType::Boolean, false, ColumnDefault::Null, {}};
    return ColumnCodec::fromJson(column, args.value(name, Json())).toInt() != 0;
}

// An absent or null argument gives `fallback`, and a negative count is clamped to 0. For example,
// p_limit -5 gives 0.
qint64 countArgument(const Json& args, const char* name, qint64 fallback) {
    static const Column column{
        QStringLiteral("count"), ColumnType::Integer, false, ColumnDefault::Null, {}};
    const QVariant value = ColumnCodec::fromJson(column, args.value(name, Json()));
    return value.isNull() ? fallback : std::max<qint64>(0, value.toLongLong());
}
} // namespace

RpcApi::RpcApi(Database& db, Accounts& accounts, const JwtCodec& jwt)
    : _db(db)
    , _accounts(accounts)
    , _jwt(jwt) {}

ApiResponse RpcApi::handle(const ApiRequest& request, const QString& name) {
    try {
        // The token is checked before anything else, so a refused token gets its answer even for
        // an unknown procedure.
        const Caller caller = Caller::resolve(request, _jwt);
        if (auto refused = RestApi::refuseToken(caller))
            return *refused;
        Json args = Json::object();
        if (request.method == QLatin1String("GET")) {
            // Query parameters arrive as JSON strings, each becoming an argument of the same name.
            // Any other query parameter therefore fails the signature check as an unknown
            // parameter.
            for (const auto& [key, value] : request.query)
                args[key.toStdString()] = value.toStdString();
        } else if (request.method == QLatin1String("POST")) {
            // An empty or blank body leaves the arguments as an empty object. A body that parses
            // to anything but an object, such as an array, is refused like invalid JSON.
            if (!request.body.trimmed().isEmpty()) {
                try {
                    args = parseJsonLimited(request.body.toStdString());
                } catch (const Json::exception&) {
                    throw TableFailure(400, QStringLiteral("PGRST102"),
                                       QStringLiteral("Empty or invalid json"));
                }
            }
            if (!args.is_object())
                throw TableFailure(400, QStringLiteral("PGRST102"),
                                   QStringLiteral("Empty or invalid json"));
        } else {
            throw TableFailure(405, QStringLiteral("PGRST101"),
                               QStringLiteral("Only GET and POST are allowed for functions"));
        }
        QStringList given;
        for (const auto& item : args.items())
            given << QString::fromStdString(item.key());
        const auto signature = signatures().find(name);
        if (signature == signatures().end())
            notFound(name, given);
        // An extra name and a missing required name give the same not-found failure, listing the
        // names that were given.
        for (const QString& key : given) {
            if (!signature->second.required.contains(key) &&
                !signature->second.optional.contains(key))
                notFound(name, given);
        }
        for (const QString& key : signature->second.required) {
            if (!given.contains(key))
                notFound(name, given);
        }

        // The procedures mirror the hosted ones: callable by signed-in users
        // only, the admin ones refusing anyone who is not an administrator.
        if (!caller.isUser())
            throw TableFailure(401, QStringLiteral("42501"),
                               QStringLiteral("permission denied for function %1").arg(name));
        // A caller whose account cannot be found is treated as a non-administrator, so is_admin
        // answers false for them.
        const auto user = _accounts.findById(caller.userId());
        const bool admin = user && user->isAdmin;
        if (name == QLatin1String("is_admin"))
            return ApiResponse::json(200, admin);
        if (!admin)
            throw TableFailure(403, QStringLiteral("42501"),
                               QStringLiteral("permission denied: administrators only"));
        if (name == QLatin1String("admin_get_stats"))
            return ApiResponse::json(200, stats());
        if (name == QLatin1String("admin_list_users"))
            return ApiResponse::json(200, listUsers(args));
        // The two read procedures may be called with GET. The delete and ban procedures change
        // data, so they are refused on GET with the read-only failure.
        if (request.method == QLatin1String("GET"))
            throw TableFailure(
                405, QStringLiteral("25006"),
                QStringLiteral("cannot execute %1 in a read-only transaction").arg(name));
        // The id is converted before the p_ban check, so a bad id is reported first. A ban call
        // needs p_ban to be present and not null.
        const QString target = userIdArgument(args);
        const bool deleting = name == QLatin1String("admin_delete_user");
        if (!deleting && args.value("p_ban", Json()).is_null())
            throw TableFailure(400, QStringLiteral("22023"),
                               QStringLiteral("p_ban must be true or false"));
        // An administrator may neither delete nor ban their own account; this is checked before
        // the target is looked up.
        if (target == caller.userId())
            throw TableFailure(
                400, QStringLiteral("22023"),
                deleting ? QStringLiteral("administrators cannot delete their own account")
                         : QStringLiteral("administrators cannot ban their own account"));
        // An unknown target gives a 500 with P0002.
        if (!_accounts.findById(target))
            throw TableFailure(500, QStringLiteral("P0002"), QStringLiteral("user not found"));
        // The change runs in a transaction that is committed only if the delete or ban call
        // returns without throwing. Success has no body, only 204.
        Transaction transaction(_db);
        if (deleting) {
            // The account's rows go with it (tasks, categories, conversations
            // and their messages, sessions).
            _db.run(QStringLiteral("DELETE FROM users WHERE id = ?"), {target});
        } else {
            _accounts.setBanned(target, boolArgument(args, "p_ban"));
        }
        transaction.commit();
        return ApiResponse::empty(204);
    } catch (const TableFailure& failure) {
        return ApiResponse::tableError(failure.status, failure.code, failure.message,
                                       failure.details, failure.hint);
    }
}

// Uses UTC boundaries: the day starts at midnight and the week starts on Monday, because dayOfWeek
// is 1 for Monday. On a Thursday, addDays(1 - 4) goes back three days. active_week and
// new_users_week share the week start, which is bound twice.
Json RpcApi::stats() {
    const QDateTime now = Clock::instance().now().toUTC();
    const QDate today = now.date();
    const QString startOfDay = Timestamp::fromDateTime(QDateTime(today, QTime(0, 0), Qt::UTC));
    const QString startOfWeek = Timestamp::fromDateTime(
        QDateTime(today.addDays(1 - today.dayOfWeek()), QTime(0, 0), Qt::UTC));
    QSqlQuery query =
        _db.run(QStringLiteral("SELECT (SELECT count(*) FROM users), "
                               "(SELECT count(*) FROM users WHERE last_sign_in_at >= ?), "
                               "(SELECT count(*) FROM users WHERE last_sign_in_at >= ?), "
                               "(SELECT count(*) FROM tasks), "
                               "(SELECT count(*) FROM users WHERE created_at >= ?)"),
                {startOfDay, startOfWeek, startOfWeek});
    // The statement is a single row of scalar subqueries, so one next() reaches every value.
    query.next();
    return {{"total_users", query.value(0).toLongLong()},
            {"active_today", query.value(1).toLongLong()},
            {"active_week", query.value(2).toLongLong()},
            {"total_tasks", query.value(3).toLongLong()},
            {"new_users_week", query.value(4).toLongLong()}};
}

// An absent or non-string p_search searches with empty text, and SQLite's instr() returns 1 for an
// empty needle, so every user is listed. limit defaults to 50 and offset to 0.
Json RpcApi::listUsers(const Json& args) {
    const Json search = args.value("p_search", Json());
    const QString text =
        search.is_string() ? QString::fromStdString(search.get<std::string>()) : QString();
    const qint64 limit = countArgument(args, "p_limit", 50);
    const qint64 offset = countArgument(args, "p_offset", 0);
    // instr() rather than LIKE: the search text is matched literally, so "%"
    // and "_" in it are plain characters.
    QSqlQuery query =
        _db.run(QStringLiteral("SELECT u.id, u.email, u.created_at, u.last_sign_in_at, u.banned, "
                               "(SELECT count(*) FROM tasks t WHERE t.user_id = u.id) "
                               "FROM users u WHERE instr(lower(u.email), lower(?)) > 0 "
                               "ORDER BY u.created_at DESC, u.id LIMIT ? OFFSET ?"),
                {text, limit, offset});
    Json users = Json::array();
    while (query.next()) {
        // An empty last sign-in becomes JSON null and timestamps are converted to wire form. The
        // banned flag and the task count from the correlated subquery become a bool and a number.
        const QString lastSignIn = query.value(3).toString();
        users.push_back({{"id", query.value(0).toString().toStdString()},
                         {"email", query.value(1).toString().toStdString()},
                         {"created_at", Timestamp::toWire(query.value(2).toString()).toStdString()},
                         {"last_sign_in", lastSignIn.isEmpty()
                                              ? Json(nullptr)
                                              : Json(Timestamp::toWire(lastSignIn).toStdString())},
                         {"banned", query.value(4).toInt() != 0},
                         {"task_count", query.value(5).toLongLong()}});
    }
    return users;
}

} // namespace localbackend
