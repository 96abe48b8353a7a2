import QtQuick
import QtQuick.Controls
import Velmar

// "Nova categoria" from the editor: the name is created and chosen; the
// dialog closes either way.
HomeScreenDialog {
    id: dialog

    signal created(string name)

    function create() {
        dialog.created(field.text);
        dialog.close();
    }

    title: qsTr("Nova categoria")
    onAboutToShow: field.text = ""
    onOpened: field.forceActiveFocus()

    TextField {
        id: field

        width: parent.width
        placeholderText: qsTr("Nome da categoria")
        Accessible.name: qsTr("Nome da categoria")
        onAccepted: dialog.create()
    }

    footer: DialogButtonBox {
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
