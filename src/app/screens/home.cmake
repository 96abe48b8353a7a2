list(APPEND APP_SOURCES
    screens/HomeScreenState.cpp screens/HomeScreenState.h
    screens/HomeTaskFilter.cpp screens/HomeTaskFilter.h
)
list(APPEND APP_QML
    screens/HomeScreen.qml
    screens/HomeScreenCategoryMenu.qml
    screens/HomeScreenDeleteDialog.qml
    screens/HomeScreenDialog.qml
    screens/HomeScreenDrawer.qml
    screens/HomeScreenDrawerEntry.qml
    screens/HomeScreenDrawerViews.qml
    screens/HomeScreenFilterChips.qml
    screens/HomeScreenFilterSheet.qml
    screens/HomeScreenFloatingButton.qml
    screens/HomeScreenHeader.qml
    screens/HomeScreenNewCategoryDialog.qml
    screens/HomeScreenRenameDialog.qml
    screens/HomeScreenSidePanel.qml
    screens/HomeScreenSortEntries.qml
    screens/HomeScreenSortSheet.qml
)
