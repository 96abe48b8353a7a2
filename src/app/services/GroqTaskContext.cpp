/*
 * Serializes tasks to compact JSON with one- to three-letter keys and keeps the assistant's
 * history in step with the task list. taskToJson builds one object per task, and buildTasksContext
 * joins them into an array. syncTasksContext compares the fresh per-task JSON against what _ids
 * and _json recorded at the last send. The first sync after construction or clear puts the full
 * array in a system message at the head of the history. Later syncs append one system message
 * listing the added, changed and removed tasks, then record the new state.
 */
#include "app/services/GroqTaskContext.h"

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

std::string utf8(const QString& text) {
    return text.toStdString();
}

QString compact(const Json& json) {
    return QString::fromStdString(json.dump(-1, ' ', false, Json::error_handler_t::replace));
}

const char* statusName(TaskStatus status) {
    switch (status) {
    case TaskStatus::Pending:
        return "pending";
    case TaskStatus::InProgress:
        return "inProgress";
    case TaskStatus::Done:
        return "done";
    }
    // Reached only for a value outside the three enumerators; it is reported as pending.
    return "pending";
}

QString deadlineText(const QDateTime& deadline) {
    const QDateTime local = deadline.toLocalTime();
    // A deadline at exactly 00:00 local time is taken as a whole day and written as the date
    // alone.
    const bool atMidnight = local.time().hour() == 0 && local.time().minute() == 0;
    return local.toString(atMidnight ? QStringLiteral("yyyy-MM-dd")
                                     : QStringLiteral("yyyy-MM-dd'T'HH:mm"));
}

} // namespace

QString GroqTaskContext::taskToJson(const Task& task) {
    Json json = {
        {"id", utf8(task.id())}, {"n", utf8(task.name())},     {"s", statusName(task.status())},
        {"p", task.priority()},  {"c", utf8(task.category())},
    };
    if (task.deadline())
        json["d"] = utf8(deadlineText(*task.deadline()));
    if (!task.notes().isEmpty())
        json["o"] = utf8(task.notes());
    if (!task.subtasks().isEmpty()) {
        Json subtasks = Json::array();
        for (const Subtask& subtask : task.subtasks())
            subtasks.push_back({{"t", utf8(subtask.title())}, {"ok", subtask.done()}});
        json["sub"] = std::move(subtasks);
    }
    return compact(json);
}

QString GroqTaskContext::buildTasksContext(const QList<Task>& tasks) {
    QStringList objects;
    for (const Task& task : tasks)
        objects << taskToJson(task);
    return u'[' + objects.join(u',') + u']';
}

void GroqTaskContext::syncTasksContext(const QList<Task>& tasks, QList<ChatMessage>& history) {
    QStringList ids;
    QHash<QString, QString> json;
    for (const Task& task : tasks) {
        // With duplicate ids, the first keeps its place in the order and the last one's JSON wins.
        if (!json.contains(task.id()))
            ids << task.id();
        json.insert(task.id(), taskToJson(task));
    }

    // With an empty task list _ids stays empty, so the next sync takes this full-context branch
    // again.
    if (_ids.isEmpty()) {
        _ids = ids;
        _json = json;
        const ChatMessage context{QStringLiteral("system"),
                                  QStringLiteral("TAREFAS ATUAIS (JSON compacto):\n") +
                                      buildTasksContext(tasks)};
        // An earlier full context at the head is overwritten rather than stacked, so the history
        // holds only one.
        const bool replacesOld = !history.isEmpty() && history.first().role == u"system" &&
                                 history.first().content.startsWith(u"TAREFAS");
        if (replacesOld)
            history.first() = context;
        else
            history.prepend(context);
        return;
    }

    QStringList added, changed, removed;
    for (const QString& id : ids) {
        if (!_json.contains(id))
            added << json.value(id);
        else if (_json.value(id) != json.value(id))
            changed << json.value(id);
    }
    for (const QString& id : std::as_const(_ids))
        if (!json.contains(id))
            removed << id;
    // When nothing changed, no message is appended and the recorded state stays as it was.
    if (added.isEmpty() && changed.isEmpty() && removed.isEmpty())
        return;

    _ids = ids;
    _json = json;
    QStringList parts;
    if (!added.isEmpty())
        parts << QStringLiteral("ADICIONADAS:[") + added.join(u',') + u']';
    if (!changed.isEmpty())
        parts << QStringLiteral("ATUALIZADAS:[") + changed.join(u',') + u']';
    if (!removed.isEmpty()) {
        Json removedIds = Json::array();
        for (const QString& id : std::as_const(removed))
            removedIds.push_back(utf8(id));
        parts << QStringLiteral("REMOVIDAS_IDS:") + compact(removedIds);
    }
    history.append({QStringLiteral("system"), QStringLiteral("ATUALIZAÇÃO DE TAREFAS: ") +
                                                  parts.join(QStringLiteral(" | "))});
}

void GroqTaskContext::clear() {
    _ids.clear();
    _json.clear();
}
