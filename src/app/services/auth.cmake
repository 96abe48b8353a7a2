list(APPEND APP_SOURCES
    services/AuthService.cpp services/AuthService.h
)
