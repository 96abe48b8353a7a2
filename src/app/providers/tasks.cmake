list(APPEND APP_SOURCES
    providers/SortMode.cpp providers/SortMode.h
    providers/TaskChangeFeed.cpp providers/TaskChangeFeed.h
    providers/TaskFeedMerge.cpp providers/TaskFeedMerge.h
    providers/TaskProvider.cpp providers/TaskProvider.h
)
