#pragma once

#include "app/services/EditAction.h"
#include "app/services/MoveAction.h"
#include "app/services/SubtaskAction.h"
#include "app/services/TaskAction.h"

#include <QList>
#include <QString>
#include <QStringList>

/// The assistant's reply: the text to show, without its action blocks, and
/// the task changes it proposes, each list in the order of its blocks.
struct GroqResponse {
    QString text;
    QList<TaskAction> taskActions;
    QStringList deleteIds;
    QList<MoveAction> moveActions;
    QList<EditAction> editActions;
    QList<SubtaskAction> subtaskActions;
};
