import QtQuick
import QtQuick.Controls
import Velmar

// The category of a task as a small pill.
Rectangle {
    property alias text: label.text

    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 6
    radius: height / 2
    color: Theme.dark ? Qt.rgba(0.73, 0.6, 0.33, 0.25) : "#F1E7CC"
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Label {
        id: label

        anchors.centerIn: parent
        font.pointSize: 11
        color: Theme.textOnSurface
    }
}
