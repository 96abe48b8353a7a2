import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmar

// Placeholder for the home screen until the real one lands: a title and a
// way to sign out.
Page {
    id: page

    Accessible.name: qsTr("Suas tarefas")
    background: Rectangle {
        color: Theme.background
    }

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 16

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Suas tarefas")
            color: Theme.text
            font.pixelSize: 28
            font.bold: true
        }

        Button {
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Sair")
            font.capitalization: Font.MixedCase
            Accessible.name: text
            onClicked: AuthService.signOutFrom(page)
        }
    }
}
