import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmar

// The frame of the category dialogs: centred, modal, on the theme's surface.
Dialog {
    id: dialog

    anchors.centerIn: Overlay.overlay
    width: Math.min(400, (parent ? parent.width : 400) - 48)
    modal: true
    focus: true
    Overlay.modal: Scrim {}
    Material.background: Theme.surface
}
