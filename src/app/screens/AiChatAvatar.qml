import QtQuick
import Velmar

// The assistant's small round avatar: the sparkle on the theme's gradient.
Rectangle {
    id: avatar

    property real size: 32

    // The sparkle, also used by notice cards that match no known kind.
    readonly property string sparklePath: "M19 9l1.25-2.75L23 5l-2.75-1.25L19 1l-1.25 2.75L15 5l2.75 1.25L19 9zm-7.5.5L9 4 6.5 9.5 1 12l5.5 2.5L9 20l2.5-5.5L17 12l-5.5-2.5zM19 15l-1.25 2.75L15 19l2.75 1.25L19 23l1.25-2.75L23 19l-2.75-1.25L19 15z"

    implicitWidth: size
    implicitHeight: size
    radius: size / 2
    Accessible.role: Accessible.Graphic
    Accessible.name: qsTr("Assistente IA")
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop {
            position: 0
            color: Theme.primary
        }
        GradientStop {
            position: 1
            color: Theme.secondary
        }
    }

    AiChatIcon {
        anchors.centerIn: parent
        size: avatar.size * 0.55
        color: "white"
        path: avatar.sparklePath
    }
}
