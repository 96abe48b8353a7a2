list(APPEND APP_SOURCES
    services/NotificationService.cpp services/NotificationService.h
)
