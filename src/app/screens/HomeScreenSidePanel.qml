import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmar

// The side panel of wide windows: a header with the panel's title and a
// close button above the place of the embedded task editor.
Rectangle {
    id: panel

    required property HomeScreenState home

    color: Theme.surface
    Accessible.role: Accessible.Pane
    Accessible.name: home.sidePanelTitle

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 52
            Layout.leftMargin: 16
            Layout.rightMargin: 4

            Label {
                objectName: "sidePanelTitle"
                Layout.fillWidth: true
                text: panel.home.sidePanelTitle
                font.bold: true
                font.pointSize: 14
                color: Theme.textOnSurface
            }
            RoundButton {
                flat: true
                implicitWidth: 44
                implicitHeight: 44
                Accessible.name: qsTr("Fechar painel")
                ToolTip.visible: hovered
                ToolTip.text: Accessible.name
                onClicked: panel.home.closeSidePanel()

                TaskIcon {
                    anchors.centerIn: parent
                    size: 22
                    path: TaskIcons.close
                    color: Theme.textOnSurface
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Qt.rgba(Theme.textOnSurface.r, Theme.textOnSurface.g, Theme.textOnSurface.b, 0.12)
        }
        // The task editor takes this place when it arrives.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
