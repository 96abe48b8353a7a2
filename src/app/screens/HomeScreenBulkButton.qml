import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmar

// One action of the bulk bar: an icon over a short label, both in its colour.
ItemDelegate {
    id: button

    property string iconPath
    property color tint

    Accessible.name: text
    padding: 6

    contentItem: ColumnLayout {
        spacing: 2

        TaskIcon {
            Layout.alignment: Qt.AlignHCenter
            size: 24
            path: button.iconPath
            color: button.tint
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: button.text
            font.pointSize: 11
            font.bold: true
            color: button.tint
        }
    }
}
