/*
 * Keeps the home screen's view in step with the task provider. Each provider change runs refresh,
 * which copies the category list and the sort mode, goes back to "Todas" when the category list
 * differs, and rebuilds the visible model through the search and the deadline filter. Category
 * choice, search text, filter changes and a minute timer only rebuild the visible model. Opening
 * an editor targets the side panel on a wide window, or else pushes a separate page through the
 * Navigator. Panel switches are coroutines that first await the current editor's save and then
 * check that the object still exists.
 */
#include "app/screens/HomeScreenState.h"

#include "app/main/Navigator.h"
#include "app/main/Version.h"
#include "app/providers/TaskProvider.h"
#include "app/widgets/TaskListModel.h"
#include "platform/Clock.h"

#include <QTimer>

namespace {

// editTask and newTask both push this page; their argument maps differ, one carrying taskId and
// the other initialCategory.
const QString kEditorPage = QStringLiteral("screens/TaskEditScreen.qml");

} // namespace

// The visible model is parented to this object and is destroyed with it. The constructor runs
// refresh once so the properties already hold the provider's state.
HomeScreenState::HomeScreenState(TaskProvider* provider, QObject* parent)
    : QObject(parent)
    , _provider(provider ? provider : TaskProvider::instance())
    , _visible(new TaskListModel(this)) {
    if (_provider)
        connect(_provider, &TaskProvider::changed, this, &HomeScreenState::refresh);
    refresh();
}

HomeScreenState::~HomeScreenState() = default;

TaskProvider* HomeScreenState::provider() const {
    return _provider.data();
}

void HomeScreenState::start() {
    if (TaskProvider* tasks = provider())
        tasks->loadFromSupabase();
    // Deadlines turn overdue and the deadline ranges move on while the list
    // stays open: look at the time again every minute.
    auto* minuteTimer = new QTimer(this);
    // The timer is parented to this object, so it stops and is freed together with the page.
    minuteTimer->setInterval(std::chrono::minutes(1));
    connect(minuteTimer, &QTimer::timeout, this, &HomeScreenState::refreshVisible);
    minuteTimer->start();
    // The administrator check belongs to the admin console; until it exists
    // the "Admin" entry stays hidden, as after a failed check.
    const QString version = QStringLiteral(VELMAR_VERSION);
    // The version text changes only when the macro is non-empty and differs. A build without a
    // version keeps the fallback, and a repeated start emits nothing.
    if (!version.isEmpty() && version != _versionText) {
        _versionText = version;
        emit accountChanged();
    }
}

QString HomeScreenState::title() const {
    if (_selectedIndex == 0)
        return tr("Todas");
    // QStringList::value returns an empty string for an index outside the list.
    return _categories.value(_selectedIndex - 1);
}

int HomeScreenState::sortMode() const {
    return _sortMode;
}

void HomeScreenState::selectCategory(int index) {
    // Valid indices run from 0 to size, because category i sits at index i+1. With three
    // categories, 0 to 3 are accepted and 4 is ignored. Choosing the current index again skips a
    // rebuild.
    if (index < 0 || index > _categories.size() || index == _selectedIndex)
        return;
    _selectedIndex = index;
    emit viewChanged();
    refreshVisible();
}

void HomeScreenState::refresh() {
    TaskProvider* tasks = provider();
    // Without a provider, the list holds only the default category.
    const QStringList categories =
        tasks ? tasks->categories() : QStringList{Task::kDefaultCategory};
    if (categories != _categories) {
        // Any change of the list (added, renamed, removed, reordered) makes
        // the old index meaningless: back to "Todas".
        _categories = categories;
        _selectedIndex = 0;
        emit categoriesChanged();
        emit viewChanged();
    }
    const int mode = tasks ? tasks->sortModeIndex() : 0;
    if (mode != _sortMode) {
        _sortMode = mode;
        emit sortModeChanged();
    }
    refreshVisible();
    // A task deleted here or elsewhere takes its open editor with it.
    if (_sidePanel && _sidePanel->type == SidebarContent::Type::EditTask &&
        (!tasks || !tasks->taskById(_sidePanel->taskId)))
        setSidePanel(std::nullopt);
}

QList<Task> HomeScreenState::_applySearch(const QList<Task>& tasks) const {
    // The filter is evaluated at the current clock time, so a task can fall into a deadline range
    // on one minute and out of it on the next. This is why the minute timer runs the filter again.
    return HomeTaskFilter::apply(tasks, _searchText, _filter, Clock::instance().now());
}

void HomeScreenState::refreshVisible() {
    TaskProvider* tasks = provider();
    QList<Task> view;
    // For a category view the title is the category name, so tasksForCategory gets the same string
    // the header shows.
    if (tasks)
        view = _selectedIndex == 0 ? tasks->tasks() : tasks->tasksForCategory(title());
    _visible->setTasks(_applySearch(view), Clock::instance().now());
}

void HomeScreenState::setSearchText(const QString& text) {
    if (text == _searchText)
        return;
    _searchText = text;
    emit searchChanged();
    refreshVisible();
}

void HomeScreenState::openSearch() {
    if (_searchOpen)
        return;
    _searchOpen = true;
    emit searchChanged();
}

void HomeScreenState::closeSearch() {
    // The list is rebuilt only when text had been typed, since an empty search hides nothing.
    // searchChanged is emitted either way because searchOpen flips.
    const bool hadText = !_searchText.isEmpty();
    _searchOpen = false;
    _searchText.clear();
    emit searchChanged();
    if (hadText)
        refreshVisible();
}

int HomeScreenState::deadlineFilter() const {
    return _filter ? static_cast<int>(*_filter) : -1;
}

void HomeScreenState::setDeadlineFilter(int index) {
    // -1 and any other index outside the chips map to nullopt and clear the filter. Choosing the
    // range that is already active does nothing.
    const std::optional<HomeTaskFilter::Deadline> filter = HomeTaskFilter::deadlineFromIndex(index);
    if (filter == _filter)
        return;
    _filter = filter;
    emit filterChanged();
    refreshVisible();
}

void HomeScreenState::setSortMode(int index) {
    // _sortMode is not set here; only refresh copies it from the provider's sortModeIndex.
    if (TaskProvider* tasks = provider())
        tasks->setSortMode(sortModeFromIndex(index));
}

bool HomeScreenState::addCategory(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return false;
    // True even without a provider, since only a blank name keeps the dialog open.
    if (TaskProvider* tasks = provider())
        tasks->addCategory(trimmed);
    return true;
}

void HomeScreenState::renameCategory(const QString& oldName, const QString& newName) {
    // The provider ignores empty, unchanged and taken names.
    if (TaskProvider* tasks = provider())
        tasks->renameCategory(oldName, newName);
}

void HomeScreenState::removeCategory(const QString& name) {
    if (TaskProvider* tasks = provider())
        tasks->removeCategory(name);
}

// The delete text says a removed category's tasks move to the default category, so that category
// alone has no delete entry.
bool HomeScreenState::canDeleteCategory(const QString& name) {
    return name != Task::kDefaultCategory;
}

QString HomeScreenState::deleteCategoryText(const QString& name) const {
    TaskProvider* tasks = provider();
    // With 2 tasks in a category, the longer text names 2 and the default category. With none, the
    // short text is used.
    const qsizetype count = tasks ? tasks->tasksForCategory(name).size() : 0;
    if (count == 0)
        return tr("A categoria \"%1\" será removida.").arg(name);
    return tr("A categoria \"%1\" será removida e %2 tarefa(s) serão movidas para \"%3\".")
        .arg(name)
        .arg(count)
        .arg(Task::kDefaultCategory);
}

void HomeScreenState::setWidth(qreal width) {
    if (qFuzzyCompare(width, _width))
        return;
    _width = width;
    emit layoutChanged();
}

void HomeScreenState::editTask(const QString& taskId) {
    if (wide()) {
        switchSidePanel(SidebarContent{SidebarContent::Type::EditTask, taskId, {}});
        return;
    }
    emit editorPageRequested(taskId, {});
    Navigator::instance()->push(kEditorPage, {{QStringLiteral("taskId"), taskId}});
}

void HomeScreenState::newTask() {
    // In "Todas" a new task gets an empty category, meaning nothing is preselected; otherwise it
    // starts in the category of the current view.
    const QString category = _selectedIndex == 0 ? QString() : title();
    if (wide()) {
        switchSidePanel(SidebarContent{SidebarContent::Type::NewTask, {}, category});
        return;
    }
    emit editorPageRequested({}, category);
    Navigator::instance()->push(kEditorPage, {{QStringLiteral("initialCategory"), category}});
}

void HomeScreenState::closeSidePanel() {
    switchSidePanel(std::nullopt);
}

void HomeScreenState::setEditor(TaskEditScreenState* editor) {
    _editor = editor;
}

QCoro::Task<> HomeScreenState::switchSidePanel(std::optional<SidebarContent> content) {
    // The save is awaited only while a panel is open and an editor is registered. The object may
    // be gone once the save returns, so self is checked before the panel changes.
    QPointer<HomeScreenState> self(this);
    // Edits typed in the panel are saved before it shows something else.
    if (_sidePanel && _editor)
        co_await _editor->saveNow();
    if (!self)
        co_return;
    setSidePanel(std::move(content));
}

void HomeScreenState::talkToAssistant() {
    _talkToAssistant();
}

QCoro::Task<> HomeScreenState::_talkToAssistant() {
    QPointer<HomeScreenState> self(this);
    const QVariant result =
        co_await Navigator::instance()->pushForResult(QStringLiteral("screens/VoiceScreen.qml"));
    // Nothing said, or the home screen went away meanwhile (signed out).
    const QString text = result.toString();
    if (!self || text.isEmpty())
        co_return;
    Navigator::instance()->push(QStringLiteral("screens/AiChatScreen.qml"),
                                {{QStringLiteral("initialMessage"), text}});
}

void HomeScreenState::setSidePanel(std::optional<SidebarContent> content) {
    // Only closing an already closed panel is skipped. Any other call emits sidePanelChanged, even
    // when the content is the same as before.
    if (!content && !_sidePanel)
        return;
    _sidePanel = std::move(content);
    emit sidePanelChanged();
}

QString HomeScreenState::sidePanelTitle() const {
    if (!_sidePanel)
        return {};
    return _sidePanel->type == SidebarContent::Type::NewTask ? tr("Nova tarefa")
                                                             : tr("Editar tarefa");
}

QString HomeScreenState::sidePanelTaskId() const {
    return _sidePanel && _sidePanel->type == SidebarContent::Type::EditTask ? _sidePanel->taskId
                                                                            : QString();
}

QString HomeScreenState::sidePanelCategory() const {
    return _sidePanel ? _sidePanel->category : QString();
}

// Any new-task panel has the key "newTask", and an edit panel uses its task id. Switching between
// two tasks changes the key, but reopening a new task in another category does not.
QString HomeScreenState::sidePanelKey() const {
    if (!_sidePanel)
        return {};
    return _sidePanel->type == SidebarContent::Type::NewTask ? QStringLiteral("newTask")
                                                             : _sidePanel->taskId;
}
