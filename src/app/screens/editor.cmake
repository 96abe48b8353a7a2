list(APPEND APP_SOURCES
    screens/TaskEditScreenState.cpp screens/TaskEditScreenState.h
    screens/TaskEditSubtasks.cpp screens/TaskEditSubtasks.h
)
list(APPEND APP_QML
    screens/TaskEditScreen.qml
    screens/TaskEditCategoryDialog.qml
    screens/TaskEditDeleteDialog.qml
    screens/TaskEditSectionLabel.qml
    screens/TaskEditStatusControl.qml
    screens/TaskEditSubtaskRow.qml
)
