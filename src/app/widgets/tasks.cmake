list(APPEND APP_SOURCES
    widgets/TaskCardActions.cpp widgets/TaskCardActions.h
    widgets/TaskCardFormat.cpp widgets/TaskCardFormat.h
    widgets/TaskListModel.cpp widgets/TaskListModel.h
)
list(APPEND APP_QML
    widgets/PriorityBadge.qml
    widgets/TaskCard.qml
    widgets/TaskCategoryChip.qml
    widgets/TaskDeadlineLabel.qml
    widgets/TaskHoverTarget.qml
    widgets/TaskIcon.qml
    widgets/TaskIcons.qml
    widgets/TaskListView.qml
    widgets/TaskSubtaskSummary.qml
)
list(APPEND APP_QML_SINGLETONS
    widgets/TaskIcons.qml
)
