import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmar

// "Excluir tarefas?": names how many selected tasks go for good.
HomeScreenDialog {
    id: dialog

    required property HomeScreenBulkActions actions
    // Counted when the dialog opens.
    property string message

    title: qsTr("Excluir tarefas?")
    onAboutToShow: message = actions.deleteText

    Label {
        width: parent.width
        objectName: "bulkDeleteText"
        text: dialog.message
        wrapMode: Text.Wrap
        color: Theme.textOnSurface
    }

    footer: DialogButtonBox {
        objectName: "bulkDeleteButtons"
        DialogButton {
            text: qsTr("Cancelar")
            onClicked: dialog.close()
        }
        DialogButton {
            text: qsTr("Excluir")
            Material.foreground: Theme.error
            onClicked: {
                dialog.actions.deleteSelected();
                dialog.close();
            }
        }
    }
}
