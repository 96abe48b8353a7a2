import QtQuick

// The shade behind a modal popup. Material's own turns light in the dark
// theme, which washes the page out instead of dimming it.
Rectangle {
    color: Qt.rgba(0, 0, 0, 0.45)

    Behavior on opacity {
        NumberAnimation {
            duration: 150
        }
    }
}
