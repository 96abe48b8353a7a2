import QtQuick
import QtQuick.Controls
import Velmar

// A page for driving the shared controls: it answers the Navigator with a
// given value and holds a bottom sheet like the app's category sheets.
Page {
    id: page

    property string answer

    Accessible.name: "Página de teste"

    Column {
        anchors.centerIn: parent
        spacing: 12

        Button {
            text: "Responder"
            onClicked: Navigator.pop(page.answer)
        }

        Button {
            text: "Abrir painel"
            onClicked: sheet.open()
        }
    }

    BottomSheet {
        id: sheet

        objectName: "kitSheet"

        Column {
            width: parent ? parent.width : 0

            Label {
                text: "Mover para categoria"
                font.bold: true
                padding: 16
            }

            Repeater {
                model: ["Geral", "Trabalho", "Casa"]

                ItemDelegate {
                    required property string modelData

                    width: parent.width
                    text: modelData
                }
            }
        }
    }
}
