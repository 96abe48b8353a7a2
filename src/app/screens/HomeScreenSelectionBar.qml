import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmar

// Takes the category header's place while tasks are selected: a cross that
// ends the selection, how many are selected, and "Tudo", which selects the
// whole view.
Rectangle {
    id: bar

    required property HomeScreenBulkActions actions
    required property HomeScreenState home

    implicitHeight: 52
    color: "#0C5E33"
    Accessible.role: Accessible.ToolBar
    Accessible.name: qsTr("Seleção")

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 8
        spacing: 8

        RoundButton {
            objectName: "clearSelection"
            flat: true
            implicitWidth: 44
            implicitHeight: 44
            Accessible.name: qsTr("Cancelar seleção")
            ToolTip.visible: hovered
            ToolTip.text: Accessible.name
            onClicked: SelectionProvider.clear()

            TaskIcon {
                anchors.centerIn: parent
                size: 22
                path: TaskIcons.close
                color: "#F5EFD6"
            }
        }

        Label {
            objectName: "selectionCount"
            Layout.fillWidth: true
            text: bar.actions.countText
            elide: Text.ElideRight
            font.bold: true
            font.pointSize: 15
            color: "#F5EFD6"
        }

        Button {
            objectName: "selectAll"
            flat: true
            text: qsTr("Tudo")
            font.bold: true
            Accessible.name: text
            onClicked: bar.actions.selectAllInView(bar.home)

            contentItem: Label {
                text: qsTr("Tudo")
                font.bold: true
                font.pointSize: 13
                color: "#B99954"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
