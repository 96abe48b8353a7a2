list(APPEND APP_SOURCES
    widgets/RoundedImage.cpp widgets/RoundedImage.h
)
