import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmar

// A labelled text field of the sign-in screen, with the validator's message
// under it and, for passwords, an eye button that shows or hides the text.
ColumnLayout {
    id: field

    required property string label
    property string errorText
    property bool password: false
    property bool revealed: false
    property alias text: input.text
    property alias input: input

    signal accepted
    signal edited(string text)
    signal revealToggled

    spacing: 4

    Label {
        text: field.label
        color: Theme.textOnSurface
        font.pixelSize: 13
    }

    TextField {
        id: input

        objectName: field.objectName + "Input"
        Layout.fillWidth: true
        rightPadding: field.password ? eye.width + 8 : leftPadding
        echoMode: field.password && !field.revealed ? TextInput.Password : TextInput.Normal
        inputMethodHints: field.password ? Qt.ImhSensitiveData | Qt.ImhNoPredictiveText : Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
        placeholderText: field.label
        Accessible.name: field.label
        onAccepted: field.accepted()
        onTextEdited: field.edited(text)

        ToolButton {
            id: eye

            objectName: field.objectName + "Eye"
            visible: field.password
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            focusPolicy: Qt.NoFocus
            display: AbstractButton.IconOnly
            text: field.revealed ? qsTr("Ocultar senha") : qsTr("Mostrar senha")
            Accessible.name: text
            ToolTip.text: text
            ToolTip.visible: hovered
            onClicked: field.revealToggled()

            contentItem: Item {
                implicitWidth: 24
                implicitHeight: 24

                AuthScreenIcon {
                    anchors.centerIn: parent
                    color: Theme.textOnSurface
                    // Crossed out while the text is shown, open while hidden.
                    path: field.revealed ? "M12 7c2.76 0 5 2.24 5 5 0 .65-.13 1.26-.36 1.83l2.92 2.92c1.51-1.26 2.7-2.89 3.43-4.75-1.73-4.39-6-7.5-11-7.5-1.4 0-2.74.25-3.98.7l2.16 2.16C10.74 7.13 11.35 7 12 7zM2 4.27l2.28 2.28.46.46C3.08 8.3 1.78 10.02 1 12c1.73 4.39 6 7.5 11 7.5 1.55 0 3.03-.3 4.38-.84l.42.42L19.73 22 21 20.73 3.27 3 2 4.27zM7.53 9.8l1.55 1.55c-.05.21-.08.43-.08.65 0 1.66 1.34 3 3 3 .22 0 .44-.03.65-.08l1.55 1.55c-.67.33-1.41.53-2.2.53-2.76 0-5-2.24-5-5 0-.79.2-1.53.53-2.2zm4.31-.78l3.15 3.15.02-.16c0-1.66-1.34-3-3-3l-.17.01z" : "M12 4.5C7 4.5 2.73 7.61 1 12c1.73 4.39 6 7.5 11 7.5s9.27-3.11 11-7.5c-1.73-4.39-6-7.5-11-7.5zM12 17c-2.76 0-5-2.24-5-5s2.24-5 5-5 5 2.24 5 5-2.24 5-5 5zm0-8c-1.66 0-3 1.34-3 3s1.34 3 3 3 3-1.34 3-3-1.34-3-3-3z"
                }
            }
        }
    }

    Label {
        objectName: field.objectName + "Error"
        visible: field.errorText !== ""
        text: field.errorText
        color: Theme.error
        font.pixelSize: 12
        Layout.fillWidth: true
        wrapMode: Text.Wrap
    }
}
