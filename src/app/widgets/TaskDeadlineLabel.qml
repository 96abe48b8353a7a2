import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmar

// A calendar icon and the deadline, both in the colour of the time left.
RowLayout {
    property alias text: label.text
    property color tint

    spacing: 4

    TaskIcon {
        size: 14
        path: TaskIcons.calendar
        color: parent.tint
    }
    Label {
        id: label

        objectName: "deadlineText"
        font.pointSize: 11
        color: parent.tint
    }
}
