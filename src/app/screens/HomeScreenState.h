#pragma once

#include "app/screens/HomeTaskFilter.h"
#include "app/screens/TaskEditScreenState.h"
#include "app/widgets/TaskListModel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <qqmlintegration.h>

#include <optional>

class TaskProvider;

/// The home screen's state and decisions: the chosen category view, the
/// search and the deadline filter, the visible tasks, the category dialogs,
/// the side panel and the switch between the narrow and the wide layout.
///
/// It follows the task provider: every change there redraws the visible
/// list, and any change of the category list brings the view back to
/// "Todas". The object lives exactly as long as its page.
class HomeScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QStringList categories READ categories NOTIFY categoriesChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY viewChanged)
    Q_PROPERTY(QString title READ title NOTIFY viewChanged)
    Q_PROPERTY(bool showCategory READ showCategory NOTIFY viewChanged)
    Q_PROPERTY(TaskListModel* visibleTasks READ visibleTasks CONSTANT)
    Q_PROPERTY(bool manualSort READ manualSort NOTIFY sortModeChanged)
    Q_PROPERTY(int sortMode READ sortMode NOTIFY sortModeChanged)

    Q_PROPERTY(bool searchOpen READ searchOpen NOTIFY searchChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchChanged)
    Q_PROPERTY(int deadlineFilter READ deadlineFilter NOTIFY filterChanged)
    Q_PROPERTY(bool filterActive READ filterActive NOTIFY filterChanged)
    Q_PROPERTY(QStringList filterLabels READ filterLabels CONSTANT)

    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY layoutChanged)
    Q_PROPERTY(bool wide READ wide NOTIFY layoutChanged)
    Q_PROPERTY(int sidePanelWidth READ sidePanelWidth CONSTANT)
    Q_PROPERTY(bool sidePanelOpen READ sidePanelOpen NOTIFY sidePanelChanged)
    Q_PROPERTY(QString sidePanelTitle READ sidePanelTitle NOTIFY sidePanelChanged)
    Q_PROPERTY(QString sidePanelKey READ sidePanelKey NOTIFY sidePanelChanged)
    Q_PROPERTY(QString sidePanelTaskId READ sidePanelTaskId NOTIFY sidePanelChanged)
    Q_PROPERTY(QString sidePanelCategory READ sidePanelCategory NOTIFY sidePanelChanged)

    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY accountChanged)
    Q_PROPERTY(QString versionText READ versionText NOTIFY accountChanged)

public:
    /// The narrowest window, in logical pixels, with the side-by-side layout.
    static constexpr int kWideFrom = 700;
    static constexpr int kSidePanelWidth = 380;
    /// Shown until the program's own version has been read.
    static inline const QString kFallbackVersion = QStringLiteral("1.5.1");

    /// What the side panel holds.
    struct SidebarContent {
        enum class Type { NewTask, EditTask };
        Type type = Type::NewTask;
        /// The task being edited, for `EditTask`.
        QString taskId;
        /// The category to preselect for `NewTask`; empty for "Todas".
        QString category;
    };

    /// Follows `provider`; null stands for the provider of the running program.
    explicit HomeScreenState(TaskProvider* provider = nullptr, QObject* parent = nullptr);
    ~HomeScreenState() override;

    /// The screen has been drawn: loads the tasks and reads the version.
    Q_INVOKABLE void start();

    [[nodiscard]] QStringList categories() const { return _categories; }
    /// 0 for "Todas", i for the i-th category.
    [[nodiscard]] int selectedIndex() const { return _selectedIndex; }
    [[nodiscard]] QString title() const;
    [[nodiscard]] bool showCategory() const { return _selectedIndex == 0; }
    [[nodiscard]] TaskListModel* visibleTasks() const { return _visible; }
    [[nodiscard]] int sortMode() const;
    [[nodiscard]] bool manualSort() const { return sortMode() == 0; }
    /// Selects "Todas" (0) or a category (its position plus one).
    Q_INVOKABLE void selectCategory(int index);

    [[nodiscard]] bool searchOpen() const { return _searchOpen; }
    [[nodiscard]] QString searchText() const { return _searchText; }
    void setSearchText(const QString& text);
    Q_INVOKABLE void openSearch();
    /// Closes the field and forgets what was typed.
    Q_INVOKABLE void closeSearch();

    /// The active range's index in chip order, or -1 for none.
    [[nodiscard]] int deadlineFilter() const;
    [[nodiscard]] bool filterActive() const { return _filter.has_value(); }
    [[nodiscard]] static QStringList filterLabels() { return HomeTaskFilter::deadlineLabels(); }
    /// Makes the range at `index` active; an index outside the chips clears it.
    Q_INVOKABLE void setDeadlineFilter(int index);
    Q_INVOKABLE void clearDeadlineFilter() { setDeadlineFilter(-1); }
    /// Chooses the provider's sort mode by its index.
    Q_INVOKABLE void setSortMode(int index);

    /// The tasks of the current view, in display order, that pass the search
    /// and the deadline filter.
    [[nodiscard]] QList<Task> _applySearch(const QList<Task>& tasks) const;

    /// "Nova categoria": adds the trimmed `name`; false when nothing is left
    /// after trimming, so the dialog stays open.
    Q_INVOKABLE bool addCategory(const QString& name);
    Q_INVOKABLE void renameCategory(const QString& oldName, const QString& newName);
    Q_INVOKABLE void removeCategory(const QString& name);
    /// Whether the category menu offers "Deletar categoria".
    [[nodiscard]] Q_INVOKABLE static bool canDeleteCategory(const QString& name);
    /// The delete dialog's text, naming how many tasks will move.
    [[nodiscard]] Q_INVOKABLE QString deleteCategoryText(const QString& name) const;

    [[nodiscard]] qreal width() const { return _width; }
    void setWidth(qreal width);
    [[nodiscard]] bool wide() const { return _width >= kWideFrom; }
    [[nodiscard]] static int sidePanelWidth() { return kSidePanelWidth; }

    /// Opens `taskId` in the editor: in the side panel on a wide window
    /// (after the editor shown there has saved), else on a screen of its own.
    Q_INVOKABLE void editTask(const QString& taskId);
    /// Opens the editor for a new task in the current category.
    Q_INVOKABLE void newTask();
    /// Closes the side panel once its editor has saved.
    Q_INVOKABLE void closeSidePanel();
    /// "Falar com IA": dictation, then the assistant with what was said.
    Q_INVOKABLE void talkToAssistant();
    /// The editor shown in the side panel, which saves before the panel
    /// switches or closes; null when there is none.
    Q_INVOKABLE void setEditor(TaskEditScreenState* editor);
    [[nodiscard]] std::optional<SidebarContent> sidePanel() const { return _sidePanel; }
    [[nodiscard]] bool sidePanelOpen() const { return _sidePanel.has_value(); }
    [[nodiscard]] QString sidePanelTitle() const;
    /// Changes whenever the panel starts on another task, so the page can
    /// start a fresh editor.
    [[nodiscard]] QString sidePanelKey() const;
    /// The task the panel edits; empty for a new task or no panel.
    [[nodiscard]] QString sidePanelTaskId() const;
    /// The category a new task in the panel starts in.
    [[nodiscard]] QString sidePanelCategory() const;

    [[nodiscard]] bool isAdmin() const { return _isAdmin; }
    [[nodiscard]] QString versionText() const { return _versionText; }

signals:
    void categoriesChanged();
    void viewChanged();
    void sortModeChanged();
    void searchChanged();
    void filterChanged();
    void layoutChanged();
    void sidePanelChanged();
    void accountChanged();
    /// The editor should open on a screen of its own (narrow window); an
    /// empty `taskId` asks for a new task in `category`.
    void editorPageRequested(const QString& taskId, const QString& category);

private:
    [[nodiscard]] TaskProvider* provider() const;
    /// Takes the provider's state: categories, sort mode, visible tasks.
    void refresh();
    void refreshVisible();
    void setSidePanel(std::optional<SidebarContent> content);
    QCoro::Task<> _talkToAssistant();
    /// Lets the panel's editor save, then shows `content` (none closes).
    QCoro::Task<> switchSidePanel(std::optional<SidebarContent> content);

    QPointer<TaskProvider> _provider;
    TaskListModel* _visible = nullptr;
    QStringList _categories;
    int _selectedIndex = 0;
    int _sortMode = 0;
    bool _searchOpen = false;
    QString _searchText;
    std::optional<HomeTaskFilter::Deadline> _filter;
    qreal _width = 0;
    std::optional<SidebarContent> _sidePanel;
    QPointer<TaskEditScreenState> _editor;
    bool _isAdmin = false;
    QString _versionText = kFallbackVersion;
};
