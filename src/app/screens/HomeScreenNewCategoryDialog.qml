import QtQuick
import QtQuick.Controls
import Velmar

// "Nova categoria": a name, trimmed; only spaces create nothing and keep
// the dialog open.
HomeScreenDialog {
    id: dialog

    required property HomeScreenState home

    function create() {
        if (dialog.home.addCategory(field.text))
            dialog.close();
    }

    title: qsTr("Nova categoria")
    onAboutToShow: field.text = ""
    onOpened: field.forceActiveFocus()

    TextField {
        width: parent.width
        id: field

        objectName: "newCategoryField"
        placeholderText: qsTr("Nome da categoria")
        Accessible.name: qsTr("Nome da categoria")
        onAccepted: dialog.create()
    }

    footer: DialogButtonBox {
        objectName: "newCategoryDialogButtons"
        DialogButton {
            text: qsTr("Cancelar")
            onClicked: dialog.close()
        }
        DialogButton {
            text: qsTr("Criar")
            onClicked: dialog.create()
        }
    }
}
