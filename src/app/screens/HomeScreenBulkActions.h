#pragma once

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTime>
#include <qqmlintegration.h>

#include <optional>

class HomeScreenState;
class SelectionProvider;
class TaskProvider;

/// What the selection bar and the bulk action bar of the home screen do:
/// their texts, "Tudo", and the four actions on the selected tasks.
///
/// Each action starts the task provider's bulk operation and clears the
/// selection at once, without waiting: the provider logs what the backend
/// refuses. The object lives as long as its page, so nothing happens after
/// a picker that was open when the page closed.
class HomeScreenBulkActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("app/screens/HomeScreenState.h")

    Q_PROPERTY(QString countText READ countText NOTIFY selectionChanged)
    Q_PROPERTY(QString deleteText READ deleteText NOTIFY selectionChanged)

public:
    /// Acts on `tasks` and `selection`; null stands for the running program's.
    explicit HomeScreenBulkActions(TaskProvider* tasks = nullptr,
                                   SelectionProvider* selection = nullptr,
                                   QObject* parent = nullptr);

    /// "1 selecionada", "3 selecionadas".
    [[nodiscard]] static QString countText(int count);
    /// "Excluir 1 tarefa permanentemente?", "Excluir 2 tarefas permanentemente?".
    [[nodiscard]] static QString deleteText(int count);
    [[nodiscard]] QString countText() const;
    [[nodiscard]] QString deleteText() const;

    /// The days the deadline picker offers, seen from `today`: from 1 January
    /// of the previous year to 1 January five years ahead.
    [[nodiscard]] static QDate firstDeadlineDay(QDate today);
    [[nodiscard]] static QDate lastDeadlineDay(QDate today);
    /// Where the time picker starts.
    static inline const QTime kInitialDeadlineTime{23, 59};
    /// The chosen day at the chosen time, or at midnight when the time was
    /// skipped.
    [[nodiscard]] static QDateTime deadlineFor(QDate day, std::optional<QTime> time);

    /// "Tudo": selects every task of the view that `home` shows ("Todas" or
    /// one category), whatever its search and deadline filter hide. Without
    /// a view, every task.
    Q_INVOKABLE void selectAllInView(HomeScreenState* home);

    /// "Concluir": completes the selected tasks.
    Q_INVOKABLE void complete();
    /// "Prazo": asks for a day and an optional time, then gives the selected
    /// tasks that deadline. Cancelling the day keeps the selection.
    Q_INVOKABLE void chooseDeadline();
    /// Moves the selected tasks to `category`.
    Q_INVOKABLE void moveTo(const QString& category);
    /// "Criar e mover": moves the selected tasks to the trimmed `name`, which
    /// the provider creates first. False, and nothing done, when the name is
    /// blank, so the dialog stays open.
    Q_INVOKABLE bool createAndMove(const QString& name);
    /// "Excluir": deletes the selected tasks with one request.
    Q_INVOKABLE void deleteSelected();

    /// The deadline flow of `chooseDeadline`, to be awaited; for tests.
    QCoro::Task<> _chooseDeadline();

signals:
    void selectionChanged();

private:
    [[nodiscard]] TaskProvider* tasks() const;
    [[nodiscard]] SelectionProvider* selection() const;
    /// The ids to act on; empty when there is no selection to act on.
    [[nodiscard]] QStringList selectedIds() const;

    QPointer<TaskProvider> _tasks;
    QPointer<SelectionProvider> _selection;
};
