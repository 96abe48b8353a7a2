import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmar

// "Excluir tarefa": asks before the task is deleted.
HomeScreenDialog {
    id: dialog

    signal confirmed

    title: qsTr("Excluir tarefa")

    Label {
        width: dialog.availableWidth
        wrapMode: Text.WordWrap
        text: qsTr("Tem certeza que deseja excluir esta tarefa?")
        color: Theme.textOnSurface
    }

    footer: DialogButtonBox {
        DialogButton {
            text: qsTr("Cancelar")
            onClicked: dialog.close()
        }
        Button {
            objectName: "confirmDeleteButton"
            text: qsTr("Excluir")
            flat: false
            font.capitalization: Font.MixedCase
            Material.background: "#FFCDD2"
            Material.foreground: "#C62828"
            Material.elevation: 0
            Accessible.name: qsTr("Excluir")
            onClicked: {
                dialog.close();
                dialog.confirmed();
            }
        }
    }
}
