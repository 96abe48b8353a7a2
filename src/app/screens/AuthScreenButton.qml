import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmar

// A full-width filled action button that shows a small spinner in place of
// its label while its action runs.
Button {
    id: button

    property bool running: false

    highlighted: true
    enabled: !running
    Material.accent: Theme.primary
    Material.foreground: Theme.onPrimary
    font.capitalization: Font.MixedCase
    Accessible.name: text

    // Laid out full width by its users; the size only needs to hold the label.
    contentItem: Item {
        implicitWidth: 160
        implicitHeight: 24

        Label {
            anchors.centerIn: parent
            visible: !button.running
            text: button.text
            font: button.font
            color: Theme.onPrimary
        }

        BusyIndicator {
            anchors.centerIn: parent
            visible: button.running
            running: button.running
            width: 20
            height: 20
            Material.accent: Theme.onPrimary
        }
    }
}
