list(APPEND APP_SOURCES
    screens/VoiceScreenState.cpp screens/VoiceScreenState.h
)
list(APPEND APP_QML
    screens/VoiceScreen.qml
)
