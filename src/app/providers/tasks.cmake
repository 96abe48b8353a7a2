list(APPEND APP_SOURCES
    providers/SortMode.cpp providers/SortMode.h
)
