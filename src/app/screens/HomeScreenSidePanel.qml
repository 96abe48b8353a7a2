import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmar

// The side panel of wide windows: a header with the panel's title and a
// close button above the embedded task editor.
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
        // One editor for the panel's whole life: switching tasks hands it
        // new values, and the home screen asks it to save first.
        TaskEditScreen {
            id: editor

            objectName: "sidePanelEditor"
            Layout.fillWidth: true
            Layout.fillHeight: true
            embedded: true
            taskId: panel.home.sidePanelTaskId
            initialCategory: panel.home.sidePanelCategory
            onCloseRequested: panel.home.closeSidePanel()
            Component.onCompleted: panel.home.setEditor(editor.editState)
        }
    }
}
