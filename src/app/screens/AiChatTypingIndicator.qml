pragma ComponentBehavior: Bound
import QtQuick
import Velmar

// "The assistant is writing": the avatar and a bubble whose three dots
// brighten one after another, a wave that runs every 900 ms.
Item {
    id: indicator

    // From 0 to 1 again and again.
    property real wave: 0

    implicitHeight: Math.max(avatar.height, bubble.height)
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("A IA está digitando")

    NumberAnimation {
        target: indicator
        property: "wave"
        from: 0
        to: 1
        duration: 900
        loops: Animation.Infinite
        running: indicator.visible
    }

    AiChatAvatar {
        id: avatar

        size: 32
        anchors.left: parent.left
        anchors.bottom: parent.bottom
    }

    Rectangle {
        id: bubble

        anchors.left: avatar.right
        anchors.leftMargin: 8
        anchors.bottom: parent.bottom
        width: dots.width + 28
        height: 36
        radius: 16
        color: Theme.surface
        border.color: Qt.rgba(0.5, 0.5, 0.5, 0.25)

        Row {
            id: dots

            anchors.centerIn: parent
            spacing: 5

            Repeater {
                model: 3

                Rectangle {
                    required property int index
                    // Each dot's place in the wave, and how bright that makes it.
                    readonly property real phase: ((indicator.wave - index / 3) % 1 + 1) % 1
                    readonly property real strength: phase < 0.5 ? 2 * phase : 2 * (1 - phase)

                    width: 7
                    height: 7
                    radius: 3.5
                    color: Qt.rgba(0.5, 0.5, 0.5, 0.3 + 0.7 * strength)
                }
            }
        }
    }
}
