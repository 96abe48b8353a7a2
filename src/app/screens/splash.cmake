list(APPEND APP_SOURCES
    screens/SplashScreenState.cpp screens/SplashScreenState.h
)
list(APPEND APP_QML
    screens/SplashScreen.qml
)
