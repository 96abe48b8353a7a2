list(APPEND APP_SOURCES
    screens/TaskEditScreenState.cpp screens/TaskEditScreenState.h
    screens/TaskEditSubtasks.cpp screens/TaskEditSubtasks.h
)
