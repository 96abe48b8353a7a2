list(APPEND APP_SOURCES
    screens/HomeScreenState.cpp screens/HomeScreenState.h
    screens/HomeTaskFilter.cpp screens/HomeTaskFilter.h
)
