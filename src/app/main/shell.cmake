list(APPEND APP_SOURCES
    main/AppEntry.cpp main/AppEntry.h
    main/Config.cpp main/Config.h
    main/EmbeddedBackend.cpp main/EmbeddedBackend.h
    main/IniFile.cpp main/IniFile.h
    main/Theme.cpp main/Theme.h
    main/SystemColorScheme.cpp main/SystemColorScheme.h
    main/Navigator.cpp main/Navigator.h
)
list(APPEND APP_QML
    main/VelmarApp.qml
)
