list(APPEND APP_SOURCES
    main/Messenger.cpp main/Messenger.h
)
