list(APPEND APP_SOURCES
    screens/HomeScreenBulkActions.cpp screens/HomeScreenBulkActions.h
)
