pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velmar

// The seven deadline ranges as chips, the active one filled. Tapping a chip
// makes it the active range (tapping the active one keeps it).
Flow {
    id: chips

    required property HomeScreenState home

    signal chosen

    spacing: 8

    Repeater {
        model: chips.home.filterLabels

        Button {
            id: chip

            required property int index
            required property string modelData
            readonly property bool active: chips.home.deadlineFilter === index

            text: modelData
            flat: true
            Accessible.name: text
            Accessible.role: Accessible.RadioButton
            Accessible.checked: active
            onClicked: {
                chips.home.setDeadlineFilter(index);
                chips.chosen();
            }

            background: Rectangle {
                implicitHeight: 36
                radius: 18
                color: chip.active ? Theme.primary : "transparent"
                border.width: chip.active ? 0 : 1
                border.color: Qt.rgba(Theme.textOnSurface.r, Theme.textOnSurface.g, Theme.textOnSurface.b, 0.3)
            }
            contentItem: Label {
                text: chip.text
                leftPadding: 6
                rightPadding: 6
                color: chip.active ? Theme.onPrimary : Theme.textOnSurface
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
