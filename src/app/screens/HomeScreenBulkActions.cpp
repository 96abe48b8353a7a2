/*
 * Carries out the home screen's bulk actions on the selected task ids. Each action reads the ids
 * from the selection provider, makes one bulk call on the task provider and then clears the
 * selection. The providers are looked up again on every call, falling back to the program-wide
 * instances when none was given or the given one is gone. The deadline action is a coroutine that
 * waits on two pickers and checks after each wait that the object still exists.
 */
#include "app/screens/HomeScreenBulkActions.h"

#include "app/providers/SelectionProvider.h"
#include "app/providers/TaskProvider.h"
#include "app/screens/HomeScreenState.h"
#include "app/widgets/Pickers.h"
#include "platform/Clock.h"

HomeScreenBulkActions::HomeScreenBulkActions(TaskProvider* tasks, SelectionProvider* selection,
                                             QObject* parent)
    : QObject(parent)
    , _tasks(tasks)
    , _selection(selection) {
    // Forwarding the provider's change signal as selectionChanged is what makes countText and
    // deleteText read the selection again.
    if (SelectionProvider* current = this->selection())
        connect(current, &SelectionProvider::changed, this,
                &HomeScreenBulkActions::selectionChanged);
}

TaskProvider* HomeScreenBulkActions::tasks() const {
    // QPointer turns null once its object is destroyed, so a provider that was passed in and later
    // deleted falls back to the global one instead of dangling.
    return _tasks ? _tasks.data() : TaskProvider::instance();
}

SelectionProvider* HomeScreenBulkActions::selection() const {
    return _selection ? _selection.data() : SelectionProvider::instance();
}

QStringList HomeScreenBulkActions::selectedIds() const {
    const SelectionProvider* current = selection();
    return current ? current->selectedIds() : QStringList();
}

QString HomeScreenBulkActions::countText(int count) {
    // The plural only appends an s: 1 gives "1 selecionada", while 0 and 3 give "0 selecionadas"
    // and "3 selecionadas".
    return QString::number(count) + tr(" selecionada") + (count == 1 ? QString() : tr("s"));
}

QString HomeScreenBulkActions::deleteText(int count) {
    return tr("Excluir ") + QString::number(count) + tr(" tarefa") +
           (count == 1 ? QString() : tr("s")) + tr(" permanentemente?");
}

QString HomeScreenBulkActions::countText() const {
    return countText(static_cast<int>(selectedIds().size()));
}

QString HomeScreenBulkActions::deleteText() const {
    return deleteText(static_cast<int>(selectedIds().size()));
}

// In year Y the picker spans 1 January of Y-1 to 1 January of Y+5.
QDate HomeScreenBulkActions::firstDeadlineDay(QDate today) {
    return {today.year() - 1, 1, 1};
}

QDate HomeScreenBulkActions::lastDeadlineDay(QDate today) {
    return {today.year() + 5, 1, 1};
}

QDateTime HomeScreenBulkActions::deadlineFor(QDate day, std::optional<QTime> time) {
    return {day, time.value_or(QTime(0, 0))};
}

void HomeScreenBulkActions::selectAllInView(HomeScreenState* home) {
    TaskProvider* provider = tasks();
    SelectionProvider* current = selection();
    if (!provider || !current)
        return;
    // Index 0 is "Todas" and index i takes categories[i-1]. With three categories, 1 to 3 pick one
    // of them, while any other index, or no home, selects every task.
    const int index = home ? home->selectedIndex() : 0;
    const QStringList categories = home ? home->categories() : QStringList();
    const QList<Task> shown = index > 0 && index <= categories.size()
                                  ? provider->tasksForCategory(categories.at(index - 1))
                                  : provider->tasks();
    QStringList ids;
    ids.reserve(shown.size());
    for (const Task& task : shown)
        ids.append(task.id());
    current->selectAll(ids);
}

void HomeScreenBulkActions::complete() {
    const QStringList ids = selectedIds();
    if (ids.isEmpty() || !tasks())
        return;
    tasks()->bulkComplete(ids);
    selection()->clear();
}

void HomeScreenBulkActions::chooseDeadline() {
    _chooseDeadline();
}

QCoro::Task<> HomeScreenBulkActions::_chooseDeadline() {
    // The ids are taken before the first wait, so the deadline goes to the tasks that were
    // selected when the flow began.
    const QStringList ids = selectedIds();
    if (ids.isEmpty() || !tasks())
        co_return;
    QPointer<HomeScreenBulkActions> self(this);
    const QDate today = Clock::instance().now().date();
    const std::optional<QDate> day = co_await Pickers::pickDate(
        today, firstDeadlineDay(today), lastDeadlineDay(today), tr("Selecionar prazo"));
    // A dismissed day picker gives nullopt and ends the flow with the selection kept.
    if (!self || !day)
        co_return;
    const std::optional<QTime> time = co_await Pickers::pickTime(
        kInitialDeadlineTime, tr("Horário do prazo (opcional)"), tr("Sem horário"));
    // A skipped time is not a cancel; deadlineFor turns it into midnight.
    if (!self || !tasks())
        co_return;
    tasks()->bulkSetDeadline(ids, deadlineFor(*day, time));
    if (SelectionProvider* current = selection())
        current->clear();
}

void HomeScreenBulkActions::moveTo(const QString& category) {
    const QStringList ids = selectedIds();
    if (ids.isEmpty() || category.isEmpty() || !tasks())
        return;
    tasks()->bulkMoveCategory(ids, category);
    selection()->clear();
}

bool HomeScreenBulkActions::createAndMove(const QString& name) {
    // A blank name returns false. Any other name returns true even with nothing selected, since
    // moveTo then does nothing.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return false;
    moveTo(trimmed);
    return true;
}

void HomeScreenBulkActions::deleteSelected() {
    const QStringList ids = selectedIds();
    if (ids.isEmpty() || !tasks())
        return;
    tasks()->bulkDelete(ids);
    selection()->clear();
}
