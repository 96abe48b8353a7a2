import QtQuick
import QtQuick.Controls
import Velmar

// The priority as a pill of exclamation marks, coloured from grey (1) to
// red (5); priorities outside 1..5 show as the nearest end.
Rectangle {
    id: badge

    property int priority: 1
    readonly property color tint: TaskCardActions.priorityColor(priority)

    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 6
    radius: height / 2
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.15)
    border.width: 1.2
    border.color: tint
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("Prioridade %1").arg(Math.max(1, Math.min(5, priority)))

    Label {
        id: label

        anchors.centerIn: parent
        text: TaskCardActions.priorityLabel(badge.priority)
        color: badge.tint
        font.bold: true
        font.pointSize: 11
    }
}
