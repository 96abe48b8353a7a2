import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmar

// A text button for a dialog's bottom row, in the theme's primary colour.
Button {
    flat: true
    Material.foreground: Theme.primary
    Accessible.name: text
}
