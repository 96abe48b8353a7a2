import QtQuick
import QtQuick.Controls.Material.impl
import Velmar

// The bar at the bottom of the window that shows Messenger's messages: dark
// on the light theme and light on the dark one, red for errors. Clicking it
// hides it early.
Item {
    id: bar

    readonly property color fillColor: Messenger.error ? Theme.error : Theme.text
    readonly property color textColor: Messenger.error && !Theme.dark ? "#FFFFFF" : Theme.background
    // Slides each new message in from a little below.
    property real slide: 0

    objectName: "snackBar"
    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: 24
    width: Math.min(parent.width - 48, Math.max(344, Math.min(672, message.implicitWidth + 32)))
    height: message.height + 28
    z: 100
    opacity: Messenger.shown ? 1 : 0
    visible: opacity > 0
    transform: Translate {
        y: bar.slide
    }
    Accessible.role: Accessible.AlertMessage
    Accessible.name: Messenger.text

    Behavior on opacity {
        NumberAnimation {
            duration: 150
        }
    }

    Connections {
        target: Messenger

        function onChanged() {
            if (Messenger.shown && Messenger.serial !== slideIn.serial) {
                slideIn.serial = Messenger.serial;
                slideIn.restart();
            }
        }
    }

    NumberAnimation {
        id: slideIn

        property int serial: 0

        target: bar
        property: "slide"
        from: 16
        to: 0
        duration: 200
        easing.type: Easing.OutCubic
    }

    Rectangle {
        id: background

        anchors.fill: parent
        radius: 4
        color: bar.fillColor
        layer.enabled: true
        layer.effect: ElevationEffect {
            elevation: 6
        }
    }

    Text {
        id: message

        objectName: "snackBarText"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        text: Messenger.text
        color: bar.textColor
        font.family: Theme.fontFamily
        font.pixelSize: 14
        wrapMode: Text.Wrap
    }

    TapHandler {
        onTapped: Messenger.dismiss()
    }
}
