list(APPEND APP_SOURCES
    screens/AuthScreenState.cpp screens/AuthScreenState.h
)
list(APPEND APP_QML
    screens/AuthScreen.qml
    screens/AuthScreenButton.qml
    screens/AuthScreenDivider.qml
    screens/AuthScreenField.qml
    screens/AuthScreenGoogleButton.qml
    screens/AuthScreenIcon.qml
)
