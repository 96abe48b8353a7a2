list(APPEND APP_SOURCES
    services/GoogleCalendarService.cpp services/GoogleCalendarService.h
)
