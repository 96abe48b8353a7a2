#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <qqmlintegration.h>

class QJSEngine;
class QQmlEngine;

/// The tasks selected on the home screen for an action on all of them at
/// once, in the order in which they were added, and whether selection mode
/// is on. Emits `changed()` after every operation.
///
/// A long press on a card starts the selection (`startSelection`); taps
/// while it is on add or remove cards (`toggle`); removing the last one, a
/// finished bulk action, the close button or a back request end it.
class SelectionProvider : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool isSelecting READ isSelecting NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QStringList selectedIds READ selectedIds NOTIFY changed)

public:
    /// The first provider created becomes `instance()` until it is destroyed.
    /// No default: the QML engine would make a second selection of its own
    /// from a default constructor instead of asking `create`.
    explicit SelectionProvider(QObject* parent);
    ~SelectionProvider() override;

    /// The provider created by the entry point; null before it exists.
    static SelectionProvider* instance();
    /// Hands QML the live instance, made on first use when there is none.
    static SelectionProvider* create(QQmlEngine*, QJSEngine*);

    /// Turns selection mode on with `taskId` selected.
    Q_INVOKABLE void startSelection(const QString& taskId);
    /// Removes a selected id, ending selection mode with the last one, or
    /// adds one that is not selected. Never turns selection mode on.
    Q_INVOKABLE void toggle(const QString& taskId);
    /// Adds every id of `taskIds`; selection mode is on exactly when
    /// something is selected afterwards.
    Q_INVOKABLE void selectAll(const QStringList& taskIds);
    /// Empties the selection and ends selection mode.
    Q_INVOKABLE void clear();

    [[nodiscard]] Q_INVOKABLE bool isSelected(const QString& taskId) const;
    [[nodiscard]] int count() const { return static_cast<int>(_ids.size()); }
    [[nodiscard]] bool isSelecting() const { return _selecting; }
    /// The selected ids, oldest first.
    [[nodiscard]] const QStringList& selectedIds() const { return _ids; }

signals:
    void changed();

private:
    void add(const QString& taskId);

    QStringList _ids;
    bool _selecting = false;
};
