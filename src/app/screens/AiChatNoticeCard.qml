import QtQuick
import Velmar

// A notice about changes the assistant applied. Its colour and icon follow
// the first character of the text: created, deleted, warning, moved,
// subtasks, added, or the assistant's sparkle for anything else.
Item {
    id: card

    required property string text
    property real maxCardWidth: width * 0.75

    readonly property string sparklePath: "M19 9l1.25-2.75L23 5l-2.75-1.25L19 1l-1.25 2.75L15 5l2.75 1.25L19 9zm-7.5.5L9 4 6.5 9.5 1 12l5.5 2.5L9 20l2.5-5.5L17 12l-5.5-2.5zM19 15l-1.25 2.75L15 19l2.75 1.25L19 23l1.25-2.75L23 19l-2.75-1.25L19 15z"
    readonly property var kind: {
        const kinds = [
            {
                prefix: "✅",
                color: "#43A047",
                path: "M12 2C6.48 2 2 6.48 2 12s4.48 10 10 10 10-4.48 10-10S17.52 2 12 2zm-2 15l-5-5 1.41-1.41L10 14.17l7.59-7.59L19 8l-9 9z"
            },
            {
                prefix: "🗑",
                color: "#F44336",
                path: "M6 19c0 1.1.9 2 2 2h8c1.1 0 2-.9 2-2V7H6v12zM19 4h-3.5l-1-1h-5l-1 1H5v2h14V4z"
            },
            {
                prefix: "⚠",
                color: "#FB8C00",
                path: "M1 21h22L12 2 1 21zm12-3h-2v-2h2v2zm0-4h-2v-4h2v4z"
            },
            {
                prefix: "📁",
                color: "#2196F3",
                path: "M20 6h-8l-2-2H4c-1.1 0-1.99.9-1.99 2L2 18c0 1.1.9 2 2 2h16c1.1 0 2-.9 2-2V8c0-1.1-.9-2-2-2zm-6 12v-3h-4v-4h4V8l5 5-5 5z"
            },
            {
                prefix: "☑",
                color: "#00897B",
                path: "M22 7h-9v2h9V7zm0 8h-9v2h9v-2zM5.54 11L2 7.46l1.41-1.41 2.12 2.12 4.24-4.24 1.41 1.41L5.54 11zm0 8L2 15.46l1.41-1.41 2.12 2.12 4.24-4.24 1.41 1.41L5.54 19z"
            },
            {
                prefix: "➕",
                color: "#3F51B5",
                path: "M22 5.18L10.59 16.6l-4.24-4.24 1.41-1.41 2.83 2.83 10-10L22 5.18zM12 20c-4.41 0-8-3.59-8-8s3.59-8 8-8c1.57 0 3.04.46 4.28 1.25l1.45-1.45C16.1 2.67 14.13 2 12 2 6.48 2 2 6.48 2 12s4.48 10 10 10c1.73 0 3.36-.44 4.78-1.22l-1.5-1.5c-1 .46-2.11.72-3.28.72zm7-5h-3v2h3v3h2v-3h3v-2h-3v-3h-2v3z"
            }
        ];
        for (const candidate of kinds) {
            if (card.text.startsWith(candidate.prefix))
                return candidate;
        }
        return {
            prefix: "",
            color: "#43A047",
            path: card.sparklePath
        };
    }
    readonly property color accent: kind.color

    implicitHeight: box.height

    Rectangle {
        id: box

        width: Math.min(card.maxCardWidth, label.implicitWidth + icon.width + 3 * 12)
        height: Math.max(label.implicitHeight, icon.height) + 2 * 10
        radius: 12
        color: Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.09)
        border.color: Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.35)
        border.width: 1
        Accessible.role: Accessible.StaticText
        Accessible.name: card.text

        AiChatIcon {
            id: icon

            x: 12
            anchors.verticalCenter: parent.verticalCenter
            size: 20
            color: card.accent
            path: card.kind.path
        }

        Text {
            id: label

            anchors.left: icon.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: card.text
            wrapMode: Text.Wrap
            color: card.accent
            font.family: Theme.fontFamily
            font.pixelSize: 13
            font.bold: true
        }
    }
}
