import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmar

// "Deletar categoria?": names how many tasks move to the default category.
HomeScreenDialog {
    id: dialog

    required property HomeScreenState home
    property string category
    // Counted when the dialog opens.
    property string message

    title: qsTr("Deletar categoria?")
    onAboutToShow: message = home.deleteCategoryText(category)

    Label {
        width: parent.width
        objectName: "deleteText"
        text: dialog.message
        wrapMode: Text.Wrap
        color: Theme.textOnSurface
    }

    footer: DialogButtonBox {
        objectName: "deleteDialogButtons"
        DialogButton {
            text: qsTr("Cancelar")
            onClicked: dialog.close()
        }
        DialogButton {
            text: qsTr("Deletar")
            Material.foreground: Theme.error
            onClicked: {
                dialog.home.removeCategory(dialog.category);
                dialog.close();
            }
        }
    }
}
