#pragma once

#include <QString>

/// A task the assistant proposes to move to another category.
struct MoveAction {
    QString id;
    /// The target category's name; it may not exist yet.
    QString newCategory;

    bool operator==(const MoveAction&) const = default;
};
