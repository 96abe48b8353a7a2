import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmar

// A thin horizontal rule with a word in its middle.
RowLayout {
    id: divider

    required property string text

    spacing: 12

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Theme.textOnSurface
        opacity: 0.25
    }

    Label {
        text: divider.text
        color: Theme.textOnSurface
        opacity: 0.7
        font.pixelSize: 13
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Theme.textOnSurface
        opacity: 0.25
    }
}
