list(APPEND APP_SOURCES
    services/SupabaseTaskService.cpp services/SupabaseTaskService.h
)
