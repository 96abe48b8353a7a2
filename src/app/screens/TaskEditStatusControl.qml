pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmar

// Three joined buttons with exactly one chosen: the task's status.
RowLayout {
    id: control

    // 0 pending, 1 in progress, 2 done.
    property int current: 0

    signal chosen(int index)

    spacing: 0
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Status")

    Repeater {
        model: [qsTr("Pendente"), qsTr("Em andamento"), qsTr("Concluída")]

        delegate: Button {
            id: segment

            required property string modelData
            required property int index

            Layout.fillWidth: true
            Layout.preferredWidth: 1
            checkable: true
            checked: control.current === segment.index
            text: segment.modelData
            font.pixelSize: 11
            font.capitalization: Font.MixedCase
            Accessible.role: Accessible.RadioButton
            Accessible.name: segment.modelData
            Accessible.checked: checked
            onClicked: {
                // The chosen segment stays chosen when clicked again.
                segment.checked = Qt.binding(() => control.current === segment.index);
                control.chosen(segment.index);
            }

            background: Rectangle {
                implicitHeight: 36
                color: segment.checked ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.18) : "transparent"
                border.width: 1
                border.color: Qt.rgba(Theme.textOnSurface.r, Theme.textOnSurface.g, Theme.textOnSurface.b, 0.3)
                radius: 2
            }
            contentItem: Label {
                text: segment.text
                font: segment.font
                color: Theme.textOnSurface
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
        }
    }
}
