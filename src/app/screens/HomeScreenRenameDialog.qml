import QtQuick
import QtQuick.Controls
import Velmar

// "Renomear categoria": the task list ignores empty, unchanged and taken
// names, so the dialog always closes.
HomeScreenDialog {
    id: dialog

    required property HomeScreenState home
    property string category

    function rename() {
        dialog.home.renameCategory(dialog.category, field.text);
        dialog.close();
    }

    title: qsTr("Renomear categoria")
    onAboutToShow: field.text = category
    onOpened: {
        field.forceActiveFocus();
        field.selectAll();
    }

    TextField {
        width: parent.width
        id: field

        objectName: "renameField"
        placeholderText: qsTr("Novo nome")
        Accessible.name: qsTr("Novo nome")
        onAccepted: dialog.rename()
    }

    footer: DialogButtonBox {
        objectName: "renameDialogButtons"
        DialogButton {
            text: qsTr("Cancelar")
            onClicked: dialog.close()
        }
        DialogButton {
            text: qsTr("Renomear")
            onClicked: dialog.rename()
        }
    }
}
