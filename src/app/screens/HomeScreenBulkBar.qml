import QtQuick
import QtQuick.Layouts
import Velmar

// Takes the floating buttons' place while tasks are selected: complete,
// give a deadline, move to a category and delete, each for every selected
// task.
Rectangle {
    id: bar

    required property HomeScreenBulkActions actions

    signal moveRequested
    signal deleteRequested

    implicitHeight: 68
    color: Theme.surface
    Accessible.role: Accessible.ToolBar
    Accessible.name: qsTr("Ações em massa")

    // A hairline on top separates the bar from the cards under it.
    Rectangle {
        width: parent.width
        height: 1
        color: Qt.rgba(Theme.textOnSurface.r, Theme.textOnSurface.g, Theme.textOnSurface.b, 0.15)
    }

    RowLayout {
        anchors.fill: parent
        anchors.topMargin: 1
        spacing: 0

        HomeScreenBulkButton {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            text: qsTr("Concluir")
            iconPath: TaskIcons.checkCircle
            tint: "#43A047"
            onClicked: bar.actions.complete()
        }
        HomeScreenBulkButton {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            text: qsTr("Prazo")
            iconPath: TaskIcons.calendar
            tint: "#B99954"
            onClicked: bar.actions.chooseDeadline()
        }
        HomeScreenBulkButton {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            text: qsTr("Mover")
            iconPath: TaskIcons.folderMove
            tint: Theme.primary
            onClicked: bar.moveRequested()
        }
        HomeScreenBulkButton {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            text: qsTr("Excluir")
            iconPath: TaskIcons.trash
            tint: "#EF5350"
            onClicked: bar.deleteRequested()
        }
    }
}
