import QtQuick
import Velmar

// One user or assistant message: a rounded bubble whose corner nearest the
// speaker is sharp. User bubbles sit on the right in the primary colour,
// assistant bubbles on the left after the avatar; failed requests are red.
Item {
    id: row

    required property string role
    required property string text
    required property bool isError
    property real maxBubbleWidth: width * 0.75

    readonly property bool fromUser: role === "user"
    readonly property real cornerRadius: 16
    readonly property color fillColor: fromUser ? Theme.primary : isError ? "#FFEBEE" : Theme.surface
    readonly property color borderColor: isError ? "#EF9A9A" : fromUser ? Theme.primary : Qt.rgba(0.5, 0.5, 0.5, 0.25)
    readonly property color textColor: fromUser ? "white" : isError ? "#C62828" : Theme.textOnSurface

    // Whether `point` (in this item's coordinates) falls on the bubble.
    function bubbleContains(point: point): bool {
        const local = bubble.mapFromItem(row, point.x, point.y);
        return bubble.contains(local);
    }

    implicitHeight: Math.max(bubble.height, avatar.height)

    AiChatAvatar {
        id: avatar

        visible: !row.fromUser
        size: 32
        anchors.left: parent.left
        anchors.bottom: parent.bottom
    }

    Item {
        id: bubble

        readonly property real horizontalPadding: 14
        readonly property real verticalPadding: 10

        width: Math.min(row.maxBubbleWidth, message.implicitWidth + 2 * horizontalPadding)
        height: message.implicitHeight + 2 * verticalPadding
        anchors.right: row.fromUser ? parent.right : undefined
        anchors.left: row.fromUser ? undefined : avatar.right
        anchors.leftMargin: 8
        anchors.bottom: parent.bottom
        Accessible.role: Accessible.StaticText
        Accessible.name: (row.fromUser ? qsTr("Você: ") : qsTr("Assistente: ")) + row.text

        // Rounded everywhere but the bottom corner on the speaker's side,
        // which a square patch with its own two border lines makes sharp.
        Rectangle {
            anchors.fill: parent
            radius: row.cornerRadius
            color: row.fillColor
            border.color: row.borderColor
            border.width: 1
        }
        Rectangle {
            width: row.cornerRadius
            height: row.cornerRadius
            anchors.bottom: parent.bottom
            anchors.left: row.fromUser ? undefined : parent.left
            anchors.right: row.fromUser ? parent.right : undefined
            color: row.fillColor

            Rectangle {
                width: 1
                height: parent.height
                anchors.left: row.fromUser ? undefined : parent.left
                anchors.right: row.fromUser ? parent.right : undefined
                color: row.borderColor
            }
            Rectangle {
                width: parent.width
                height: 1
                anchors.bottom: parent.bottom
                color: row.borderColor
            }
        }

        TextEdit {
            id: message

            x: bubble.horizontalPadding
            y: bubble.verticalPadding
            width: Math.min(implicitWidth, row.maxBubbleWidth - 2 * bubble.horizontalPadding)
            text: row.text
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            readOnly: true
            selectByMouse: true
            color: row.textColor
            selectionColor: row.fromUser ? Qt.rgba(1, 1, 1, 0.35) : Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.35)
            selectedTextColor: row.textColor
            font.family: Theme.fontFamily
            font.pixelSize: 14
            Accessible.name: row.text
        }
    }
}
