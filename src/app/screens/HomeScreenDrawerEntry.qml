import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmar

// One line of the drawer: an icon and a text, highlighted for the current
// view, with an optional dot on the icon.
ItemDelegate {
    id: entry

    property string iconPath
    property bool current: false
    property bool dotted: false
    property color tint: Theme.textOnSurface

    signal longPressed

    Layout.fillWidth: true
    implicitHeight: 48
    Accessible.name: text
    onPressAndHold: entry.longPressed()

    background: Rectangle {
        color: entry.current ? Qt.rgba(0.73, 0.6, 0.33, 0.18) : (entry.hovered ? Qt.rgba(entry.tint.r, entry.tint.g, entry.tint.b, 0.06) : "transparent")
        radius: 8
    }

    contentItem: RowLayout {
        spacing: 16

        Item {
            implicitWidth: 22
            implicitHeight: 22

            TaskIcon {
                anchors.fill: parent
                path: entry.iconPath
                color: entry.current ? "#B99954" : entry.tint
            }
            Rectangle {
                visible: entry.dotted
                x: 16
                y: -2
                width: 8
                height: 8
                radius: 4
                color: "#B99954"
            }
        }
        Label {
            Layout.fillWidth: true
            text: entry.text
            elide: Text.ElideRight
            font.bold: entry.current
            color: entry.tint
        }
    }
}
