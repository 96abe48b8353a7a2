import QtQuick
import QtQuick.Controls
import Velmar

// Marks a quick edit on a card: a tooltip, a pointing hand, and while the
// pointer is over it a light tint of the primary colour. A tap runs it.
Item {
    id: target

    property string tooltip
    // An inactive target shows its content plainly: no tint, tooltip or tap.
    property bool active: true
    default property alias content: holder.data

    signal activated

    implicitWidth: holder.childrenRect.width + 8
    implicitHeight: holder.childrenRect.height + 4
    Accessible.role: active ? Accessible.Button : Accessible.NoRole
    Accessible.name: active ? tooltip : ""
    Accessible.onPressAction: {
        if (target.active)
            target.activated();
    }

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: Theme.primary
        opacity: target.active && area.containsMouse ? 0.10 : 0

        Behavior on opacity {
            NumberAnimation {
                duration: 150
            }
        }
    }

    Item {
        id: holder

        x: 4
        y: 2
        width: parent.width - 8
        height: parent.height - 4
    }

    MouseArea {
        id: area

        anchors.fill: parent
        enabled: target.active
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: target.activated()
    }

    ToolTip.visible: active && area.containsMouse && tooltip.length > 0
    ToolTip.delay: 500
    ToolTip.text: tooltip
}
