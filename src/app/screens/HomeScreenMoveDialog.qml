import QtQuick
import QtQuick.Controls
import Velmar

// "Nova categoria" from the move sheet: a name, trimmed, becomes a category
// and the selected tasks move into it; only spaces keep the dialog open.
HomeScreenDialog {
    id: dialog

    required property HomeScreenBulkActions actions

    function createAndMove() {
        if (dialog.actions.createAndMove(field.text))
            dialog.close();
    }

    title: qsTr("Nova categoria")
    onAboutToShow: field.text = ""
    onOpened: field.forceActiveFocus()

    TextField {
        id: field

        width: parent.width
        objectName: "moveCategoryField"
        placeholderText: qsTr("Nome da categoria")
        Accessible.name: qsTr("Nome da categoria")
        onAccepted: dialog.createAndMove()
    }

    footer: DialogButtonBox {
        objectName: "moveDialogButtons"
        DialogButton {
            text: qsTr("Cancelar")
            onClicked: dialog.close()
        }
        DialogButton {
            text: qsTr("Criar e mover")
            onClicked: dialog.createAndMove()
        }
    }
}
