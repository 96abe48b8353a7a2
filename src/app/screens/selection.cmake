list(APPEND APP_SOURCES
    screens/HomeScreenBulkActions.cpp screens/HomeScreenBulkActions.h
)
list(APPEND APP_QML
    screens/HomeScreenBulkBar.qml
    screens/HomeScreenBulkButton.qml
    screens/HomeScreenBulkDeleteDialog.qml
    screens/HomeScreenMoveDialog.qml
    screens/HomeScreenMoveSheet.qml
    screens/HomeScreenSelectionBar.qml
)
