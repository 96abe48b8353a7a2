import QtQuick
import QtQuick.Shapes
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

        // Rounded everywhere but the bottom corner on the speaker's side.
        Shape {
            anchors.fill: parent
            layer.enabled: true
            layer.samples: 4

            ShapePath {
                id: outline

                readonly property real w: bubble.width - 1
                readonly property real h: bubble.height - 1
                readonly property real r: row.cornerRadius
                readonly property real rightBottom: row.fromUser ? 0 : r
                readonly property real leftBottom: row.fromUser ? r : 0

                fillColor: row.fillColor
                strokeColor: row.borderColor
                strokeWidth: 1
                startX: 0.5 + r
                startY: 0.5
                PathLine {
                    x: 0.5 + outline.w - outline.r
                    y: 0.5
                }
                PathArc {
                    x: 0.5 + outline.w
                    y: 0.5 + outline.r
                    radiusX: outline.r
                    radiusY: outline.r
                }
                PathLine {
                    x: 0.5 + outline.w
                    y: 0.5 + outline.h - outline.rightBottom
                }
                PathArc {
                    x: 0.5 + outline.w - outline.rightBottom
                    y: 0.5 + outline.h
                    radiusX: outline.rightBottom
                    radiusY: outline.rightBottom
                }
                PathLine {
                    x: 0.5 + outline.leftBottom
                    y: 0.5 + outline.h
                }
                PathArc {
                    x: 0.5
                    y: 0.5 + outline.h - outline.leftBottom
                    radiusX: outline.leftBottom
                    radiusY: outline.leftBottom
                }
                PathLine {
                    x: 0.5
                    y: 0.5 + outline.r
                }
                PathArc {
                    x: 0.5 + outline.r
                    y: 0.5
                    radiusX: outline.r
                    radiusY: outline.r
                }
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
