import QtQuick
import QtQuick.Controls
import Velmar

// "Continuar com Google": an outlined button with Google's logo, or a small
// spinner while the browser is being opened.
Button {
    id: button

    property bool running: false

    text: qsTr("Continuar com Google")
    flat: true
    font.capitalization: Font.MixedCase
    Accessible.name: text

    background: Rectangle {
        implicitHeight: 44
        radius: 6
        color: button.hovered ? Qt.alpha(Theme.secondary, 0.08) : "transparent"
        border.width: 1
        border.color: Qt.alpha(Theme.textOnSurface, button.enabled ? 0.45 : 0.2)
    }

    // Laid out full width by its users; the size only needs to hold logo and text.
    contentItem: Item {
        implicitWidth: 240
        implicitHeight: 24

        Row {
            anchors.centerIn: parent
            visible: !button.running
            spacing: 10

            Image {
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/assets/google_logo.svg"
                sourceSize.width: 20
                sourceSize.height: 20
                width: 20
                height: 20
                opacity: button.enabled ? 1 : 0.5
            }

            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                font: button.font
                color: Theme.textOnSurface
                opacity: button.enabled ? 1 : 0.5
            }
        }

        BusyIndicator {
            anchors.centerIn: parent
            visible: button.running
            running: button.running
            width: 20
            height: 20
        }
    }
}
