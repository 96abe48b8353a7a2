list(APPEND APP_SOURCES
    providers/SelectionProvider.cpp providers/SelectionProvider.h
)
