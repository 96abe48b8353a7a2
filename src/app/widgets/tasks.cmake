list(APPEND APP_SOURCES
    widgets/TaskCardActions.cpp widgets/TaskCardActions.h
    widgets/TaskCardFormat.cpp widgets/TaskCardFormat.h
    widgets/TaskListModel.cpp widgets/TaskListModel.h
)
