import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmar

// A round floating button with an icon; its tooltip (or, without one, its
// accessible name) says what it does.
RoundButton {
    id: button

    property string iconPath
    property color iconColor: Theme.onPrimary
    property string tooltip

    implicitWidth: 56
    implicitHeight: 56
    highlighted: true
    Material.accent: Theme.primary
    Accessible.name: tooltip
    ToolTip.visible: hovered && tooltip.length > 0
    ToolTip.text: tooltip

    TaskIcon {
        anchors.centerIn: parent
        size: 26
        path: button.iconPath
        color: button.iconColor
    }
}
