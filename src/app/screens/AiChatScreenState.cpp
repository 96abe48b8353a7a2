/*
 * Runs the assistant chat. A send appends the user's text to the shown message model and to the
 * history sent to the model, syncs the task snapshot, awaits the chat service, then shows the
 * reply or an error and saves. Changes proposed in a reply become confirmations with ids from a
 * counter; confirming one removes it and starts create, delete, move, edit or subtask work through
 * the task provider, most ending in a system notice. Coroutines hold QPointer guards and stop
 * touching a destroyed state or provider. The conversation is saved trimmed to preferences,
 * without task context, and restored on open.
 */
#include "app/screens/AiChatScreenState.h"

#include "app/main/Navigator.h"
#include "app/providers/TaskProvider.h"
#include "app/services/FriendlyAiException.h"
#include "app/services/GroqService.h"
#include "platform/PreferenceStore.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

#include <exception>
#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

// Shown when no saved conversation can be restored.
const QString kGreeting = QStringLiteral(
    "Olá! Sou sua IA de produtividade. Posso ajudar com suas tarefas: consultar prazos, "
    "prioridades, criar novas tarefas e muito mais. O que deseja?");
// Replaces the conversation after clearConversation.
const QString kClearedGreeting = QStringLiteral("Conversa limpa! Como posso ajudar?");
// Shown for any failure that is not a FriendlyAiException.
const QString kConnectionError =
    QStringLiteral("Não foi possível conectar à IA. Verifique sua internet e tente novamente.");

// Task context messages are rebuilt on the first send after opening, so
// they are never saved.
bool isTaskContext(const ChatMessage& message) {
    // Only system entries qualify, so a user message starting with the same word is still saved.
    return message.role == u"system"_s && (message.content.startsWith(u"TAREFAS"_s) ||
                                           message.content.startsWith(u"ATUALIZAÇÃO"_s));
}

// Keeps the tail: with 5 entries and a count of 3, sliced(2) returns entries 2 to 4. A list no
// longer than count is returned as it is.
template <typename T> QList<T> lastEntries(const QList<T>& list, qsizetype count) {
    return list.size() <= count ? list : list.sliced(list.size() - count);
}

// Rethrows the stored failure only to pick its type: a FriendlyAiException supplies its own
// message, and anything else gets the generic connection text.
QString errorText(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const FriendlyAiException& error) {
        return error.message();
    } catch (...) {
        return kConnectionError;
    }
}

// Logs the what() text of a standard exception, or a fixed phrase for any other thrown value.
void logFailure(const QString& prefix, std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        qWarning().noquote() << prefix + QString::fromUtf8(error.what());
    } catch (...) {
        qWarning().noquote() << prefix + u"unknown failure"_s;
    }
}

// New categories first, one after another, so two moves into the same new
// category do not both create it; then the moves themselves. Values that
// live across a wait are named locals, never temporaries of the awaited call.
QCoro::Task<> moveInBackground(QPointer<TaskProvider> provider, QList<Task> tasks,
                               QStringList categories) {
    try {
        QStringList created;
        // Assumes categories has one entry per task, in the same order; the second loop reads it
        // by the task index.
        for (qsizetype i = 0; i < categories.size(); ++i) {
            const QString category = categories.at(i);
            // The provider can be destroyed during any awaited call, so it is checked before each
            // use.
            if (!provider)
                co_return;
            if (provider->categories().contains(category) || created.contains(category))
                continue;
            created.append(category);
            co_await provider->addCategory(category);
        }
        for (qsizetype i = 0; i < tasks.size(); ++i) {
            if (!provider)
                co_return;
            // The task as it is now: changes made since the dialog opened stay.
            const Task current = provider->taskById(tasks.at(i).id()).value_or(tasks.at(i));
            const Task moved = current.copyWith({.category = categories.at(i)});
            co_await provider->updateTask(moved);
        }
    } catch (...) {
        logFailure(u"AiChatScreen move error: "_s, std::current_exception());
    }
}

QCoro::Task<> deleteInBackground(QPointer<TaskProvider> provider, QString id) {
    // Only starts the deletion while the provider still exists.
    if (provider)
        co_await provider->deleteTask(id);
}

} // namespace

AiChatScreenState::AiChatScreenState(QObject* parent)
    : QObject(parent) {}

// A saved conversation replaces the greeting. Either way the list is scrolled to its end before
// any initial message is handled.
void AiChatScreenState::open(const QString& initialMessage) {
    if (!_loadSaved())
        _showGreeting(kGreeting);
    emit scrollToBottomRequested();
    if (initialMessage.isEmpty())
        return;
    setInput(initialMessage);
    // With a zero delay, send() runs after open returns, on the next pass of the event loop, and
    // still applies its blank and in-flight checks.
    QTimer::singleShot(0, this, &AiChatScreenState::send);
}

bool AiChatScreenState::_loadSaved() {
    PreferenceStore& store = PreferenceStore::instance();
    const std::optional<QString> savedMessages = store.getString(kMessagesKey);
    const std::optional<QString> savedHistory = store.getString(kHistoryKey);
    // Both keys must exist. A half-saved conversation counts as none, and the greeting is shown.
    if (!savedMessages || !savedHistory)
        return false;
    try {
        QList<AiChatMessage> messages;
        // Parsing and item.at throw nlohmann exceptions, which derive from std::exception, for
        // malformed text or a missing role or text; the catch below turns these into a false
        // result.
        for (const Json& item : Json::parse(savedMessages->toStdString())) {
            // isError is optional and defaults to false when the key is absent.
            const bool isError = item.contains("isError") && item.at("isError").get<bool>();
            messages.append({QString::fromStdString(item.at("role").get<std::string>()),
                             QString::fromStdString(item.at("text").get<std::string>()), isError});
        }
        QList<ChatMessage> history;
        for (const Json& item : Json::parse(savedHistory->toStdString())) {
            const std::optional<ChatMessage> message = ChatMessage::fromMap(item);
            // One unreadable history entry rejects the whole save, before either the model or the
            // history is touched.
            if (!message)
                return false;
            history.append(*message);
        }
        // Both are replaced only after everything has parsed, so a failed load leaves the current
        // state as it was.
        _messages.reset(messages);
        _history = history;
        return true;
    } catch (const std::exception& error) {
        qWarning().noquote() << u"AiChatScreen load error: "_s + QString::fromUtf8(error.what());
        return false;
    }
}

void AiChatScreenState::_save() const {
    try {
        Json messages = Json::array();
        // Only the last kSavedMessages shown messages are stored: with 100 messages and a limit of
        // 80, the first 20 are dropped.
        for (const AiChatMessage& message : lastEntries(_messages.messages(), kSavedMessages)) {
            messages.push_back({{"role", message.role.toStdString()},
                                {"text", message.text.toStdString()},
                                {"isError", message.isError}});
        }
        QList<ChatMessage> turns;
        // Task context is removed first, so the turn limit counts only conversation entries.
        for (const ChatMessage& message : _history) {
            if (!isTaskContext(message))
                turns.append(message);
        }
        Json history = Json::array();
        for (const ChatMessage& message : lastEntries(turns, kSavedTurns))
            history.push_back(message.toMap());
        PreferenceStore& store = PreferenceStore::instance();
        store.setString(kMessagesKey, QString::fromStdString(messages.dump()));
        store.setString(kHistoryKey, QString::fromStdString(history.dump()));
    } catch (const std::exception& error) {
        qWarning().noquote() << u"AiChatScreen save error: "_s + QString::fromUtf8(error.what());
    }
}

void AiChatScreenState::_showGreeting(const QString& text) {
    // Replaces every shown message with a single assistant greeting; the history is not touched
    // here.
    _messages.reset({{u"assistant"_s, text, false}});
}

void AiChatScreenState::send() {
    // Input of only spaces sends nothing. While a reply is pending the input is kept, since _send
    // is not called.
    const QString text = _input.trimmed();
    if (text.isEmpty() || _loading)
        return;
    // The coroutine is started without being awaited. It runs up to its first wait, then continues
    // on its own.
    _send(text);
}

// Takes the text by value so it stays alive across the awaited request.
QCoro::Task<> AiChatScreenState::_send(QString text) {
    // The input is cleared and loading is set before the request, so send() rejects further calls
    // until this one ends.
    setInput({});
    _messages.append({u"user"_s, text, false});
    _setLoading(true);
    emit scrollToBottomRequested();

    _history.append({u"user"_s, text});
    // Gives the task snapshot the current tasks and the history, after the user turn is added and
    // before the request is sent.
    _taskSnapshot.syncTasksContext(_tasks(), _history);

    // The screen state may be destroyed while the request waits; this guard is checked right after
    // it.
    QPointer<AiChatScreenState> self(this);
    std::optional<GroqResponse> response;
    std::exception_ptr failure;
    try {
        // Exceptions are captured rather than handled here, so both outcomes continue through the
        // shared code below.
        response = co_await GroqService::chat(_history);
    } catch (...) {
        failure = std::current_exception();
    }
    // Once the state is gone, nothing is shown, saved or signalled.
    if (!self)
        co_return;

    if (response) {
        _history.append({u"assistant"_s, response->text});
        _messages.append({u"assistant"_s, response->text, false});
        _setLoading(false);
        // Confirmations are derived from the reply and from the tasks as they are when the reply
        // arrives.
        QList<AiChatConfirmation> proposed = AiChatConfirmation::fromResponse(*response, _tasks());
        for (AiChatConfirmation& confirmation : proposed) {
            // Ids come from a per-object counter starting at 1, so they stay unique for the
            // object's lifetime, even across clearConversation.
            confirmation.id = _nextConfirmationId++;
            _confirmations.append(confirmation);
        }
        // The signal fires only when something was added.
        if (!proposed.isEmpty())
            emit confirmationsChanged();
    } else {
        // Take back this request's user turn. A task update sent with it
        // stays: the snapshot already counts it as sent.
        for (qsizetype i = _history.size() - 1; i >= 0; --i) {
            if (_history[i].role == u"user"_s) {
                _history.removeAt(i);
                break;
            }
        }
        // The error is shown as an assistant message flagged isError. It does not enter the
        // history, so the next request does not carry it.
        _messages.append({u"assistant"_s, errorText(failure), true});
        _setLoading(false);
    }
    emit scrollToBottomRequested();
    // Saved on both paths, once the shown messages and the history are final for this send.
    _save();
    emit sendFinished();
}

// Confirmations still open, and the input, are left as they are.
void AiChatScreenState::clearConversation() {
    _history.clear();
    _taskSnapshot.clear();
    _showGreeting(kClearedGreeting);
    // With the keys removed, the next open shows the first greeting rather than the cleared one.
    PreferenceStore::instance().remove(kMessagesKey);
    PreferenceStore::instance().remove(kHistoryKey);
}

void AiChatScreenState::dictate() {
    _dictate();
}

QCoro::Task<> AiChatScreenState::_dictate() {
    QPointer<AiChatScreenState> self(this);
    // Waits for the voice screen to close. A result that is empty, or that does not convert to a
    // string, sends nothing.
    const QVariant result =
        co_await Navigator::instance()->pushForResult(u"screens/VoiceScreen.qml"_s);
    if (!self)
        co_return;
    const QString text = result.toString();
    if (text.isEmpty())
        co_return;
    setInput(text);
    // send() still drops the text while a reply is pending, leaving it in the input.
    send();
}

void AiChatScreenState::confirm(int id) {
    // When no id matches, find_if returns the end and the distance equals the size, which the
    // check below rejects.
    const qsizetype index = std::distance(
        _confirmations.cbegin(), std::find_if(_confirmations.cbegin(), _confirmations.cend(),
                                              [id](const AiChatConfirmation& confirmation) {
                                                  return confirmation.id == id;
                                              }));
    if (index >= _confirmations.size())
        return;
    // Removed before acting, so confirming the same id a second time does nothing.
    const AiChatConfirmation confirmation = _confirmations.takeAt(index);
    emit confirmationsChanged();
    switch (confirmation.kind) {
    case AiChatConfirmation::Kind::Create:
        // The coroutines take a copy, because confirmation is a local that ends when confirm
        // returns, while they may still be waiting.
        _create(confirmation);
        break;
    case AiChatConfirmation::Kind::Delete:
        _delete(confirmation);
        break;
    case AiChatConfirmation::Kind::Move:
        _move(confirmation);
        break;
    case AiChatConfirmation::Kind::Edit:
        _edit(confirmation);
        break;
    case AiChatConfirmation::Kind::Subtasks:
        _addSubtasks(confirmation);
        break;
    }
}

void AiChatScreenState::cancel(int id) {
    const auto removed = _confirmations.removeIf(
        [id](const AiChatConfirmation& confirmation) { return confirmation.id == id; });
    if (removed > 0)
        emit confirmationsChanged();
}

// Each action is attempted even after an earlier one fails, and successes and failures are counted
// for the notice. With 3 actions where one throws, the notice reports 2 created and 1 failed.
QCoro::Task<> AiChatScreenState::_create(AiChatConfirmation confirmation) {
    QPointer<AiChatScreenState> self(this);
    QPointer<TaskProvider> provider(TaskProvider::instance());
    int successes = 0;
    int failures = 0;
    for (const TaskAction& action : confirmation.creations) {
        // Once the provider is gone, the remaining actions are skipped and not counted.
        if (!provider)
            break;
        // A blank category would name a category nobody can see.
        const QString category = action.category && !action.category->trimmed().isEmpty()
                                     ? *action.category
                                     : Task::kDefaultCategory;
        // Absent notes are passed as an empty string.
        const QString notes = action.notes.value_or(QString());
        try {
            co_await provider->addTask(action.name, category, action.deadline, notes,
                                       action.priority);
            ++successes;
        } catch (...) {
            logFailure(u"AiChatScreen addTask error: "_s, std::current_exception());
            ++failures;
        }
    }
    // Tasks may have been created even if the screen state is gone; only the notice is skipped.
    if (!self)
        co_return;
    if (failures == 0) {
        _appendNotice(u"✅ %1 tarefa(s) criada(s) com sucesso!"_s.arg(successes));
    } else {
        _appendNotice(
            u"⚠️ %1 criada(s), %2 falhou(aram). Verifique sua conexão."_s.arg(successes).arg(
                failures));
    }
}

void AiChatScreenState::_delete(const AiChatConfirmation& confirmation) {
    QPointer<TaskProvider> provider(TaskProvider::instance());
    // Each deletion starts in the background. The notice is appended at once and counts every
    // task, whatever the deletions' outcome.
    for (const Task& task : confirmation.tasks)
        deleteInBackground(provider, task.id());
    _appendNotice(u"🗑️ %1 tarefa(s) deletada(s)."_s.arg(confirmation.tasks.size()));
}

void AiChatScreenState::_move(const AiChatConfirmation& confirmation) {
    // The moves run in the background, so the notice appears before they finish and counts every
    // task in the confirmation.
    moveInBackground(TaskProvider::instance(), confirmation.tasks, confirmation.newCategories);
    _appendNotice(u"📁 %1 tarefa(s) movida(s) com sucesso!"_s.arg(confirmation.tasks.size()));
}

QCoro::Task<> AiChatScreenState::_edit(AiChatConfirmation confirmation) {
    QPointer<AiChatScreenState> self(this);
    QPointer<TaskProvider> provider(TaskProvider::instance());
    int successes = 0;
    int failures = 0;
    // Assumes edits holds one entry per task, in the same order.
    for (qsizetype i = 0; i < confirmation.tasks.size(); ++i) {
        if (!provider)
            break;
        const EditAction& edit = confirmation.edits.at(i);
        // The task as it is now, so fields the proposal leaves alone keep
        // whatever changed while the dialog was open.
        const Task task =
            provider->taskById(confirmation.tasks[i].id()).value_or(confirmation.tasks[i]);
        const Task changed = task.copyWith({.name = edit.name,
                                            .deadline = edit.deadline,
                                            .priority = edit.priority,
                                            .notes = edit.notes,
                                            .category = edit.category,
                                            .clearDeadline = edit.clearDeadline});
        try {
            // Each update is awaited in turn, and one failure does not stop the rest.
            co_await provider->updateTask(changed);
            ++successes;
        } catch (...) {
            logFailure(u"AiChatScreen updateTask error: "_s, std::current_exception());
            ++failures;
        }
    }
    if (!self)
        co_return;
    if (failures == 0)
        _appendNotice(u"✏️ %1 tarefa(s) editada(s) com sucesso!"_s.arg(successes));
    else
        _appendNotice(u"⚠️ %1 editada(s), %2 falhou(aram)."_s.arg(successes).arg(failures));
}

QCoro::Task<> AiChatScreenState::_addSubtasks(AiChatConfirmation confirmation) {
    QPointer<AiChatScreenState> self(this);
    QPointer<TaskProvider> provider(TaskProvider::instance());
    // total counts titles only for tasks whose addSubtasks call returned: with title lists of
    // sizes 2 and 3 both succeeding, the notice says 5.
    qsizetype total = 0;
    try {
        for (qsizetype i = 0; i < confirmation.tasks.size(); ++i) {
            // Losing the provider ends the work with no notice at all.
            if (!provider)
                co_return;
            co_await provider->addSubtasks(confirmation.tasks[i].id(),
                                           confirmation.subtaskTitles[i]);
            total += confirmation.subtaskTitles[i].size();
        }
    } catch (...) {
        // The remaining entries are not added, and no notice claims they were.
        logFailure(u"AiChatScreen addSubtasks error: "_s, std::current_exception());
        co_return;
    }
    if (self)
        _appendNotice(u"☑️ %1 subtarefa(s) adicionada(s)!"_s.arg(total));
}

// Notices are system-role entries in the shown list only. They never enter the history, and they
// are saved only by the next send.
void AiChatScreenState::_appendNotice(const QString& text) {
    _messages.append({u"system"_s, text, false});
    emit noticeAppended(text);
    emit scrollToBottomRequested();
}

void AiChatScreenState::_setLoading(bool loading) {
    // Signals only on a real change, so repeated calls with the same value stay silent.
    if (_loading == loading)
        return;
    _loading = loading;
    emit loadingChanged();
}

void AiChatScreenState::setInput(const QString& input) {
    if (_input == input)
        return;
    _input = input;
    emit inputChanged();
}

// Converts each open confirmation for QML, keeping list order.
QVariantList AiChatScreenState::confirmationsForView() const {
    QVariantList result;
    for (const AiChatConfirmation& confirmation : _confirmations)
        result.append(confirmation.toVariant());
    return result;
}

QList<Task> AiChatScreenState::_tasks() const {
    // Without a provider the task list is empty, so the context and the confirmations see no
    // tasks.
    const TaskProvider* provider = TaskProvider::instance();
    return provider ? provider->tasks() : QList<Task>();
}
