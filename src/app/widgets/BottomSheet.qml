import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmar

// A modal panel that slides up from the bottom edge, with rounded top corners
// and a handle: pulling the handle down far enough closes it, as do Escape
// and a click outside. Whatever is placed inside becomes its content.
Popup {
    id: sheet

    // From 0 (hidden below the edge) to 1 (fully up); the transitions move it.
    property real revealed: 0
    // How far the handle has pulled the sheet down.
    property real dragOffset: 0
    readonly property int cornerRadius: 16
    readonly property int handleAreaHeight: 28

    parent: Overlay.overlay
    width: Math.min(parent ? parent.width : 640, 640)
    height: Math.min(implicitHeight, (parent ? parent.height : 0) * 0.9)
    x: parent ? (parent.width - width) / 2 : 0
    y: (parent ? parent.height : 0) - height * revealed + dragOffset
    modal: true
    focus: true
    Overlay.modal: Scrim {}
    padding: 0
    topPadding: handleAreaHeight
    bottomPadding: 16
    onClosed: dragOffset = 0

    enter: Transition {
        NumberAnimation {
            property: "revealed"
            from: 0
            to: 1
            duration: 250
            easing.type: Easing.OutCubic
        }
    }
    exit: Transition {
        NumberAnimation {
            property: "revealed"
            to: 0
            duration: 200
            easing.type: Easing.InCubic
        }
    }

    NumberAnimation {
        id: settle

        target: sheet
        property: "dragOffset"
        to: 0
        duration: 150
        easing.type: Easing.OutCubic
    }

    background: Item {
        // Only the top corners are round: the rectangle reaches past the
        // bottom edge and the overflow is cut off.
        clip: true

        Rectangle {
            width: parent.width
            height: parent.height + sheet.cornerRadius
            radius: sheet.cornerRadius
            color: Theme.surface
            border.width: Theme.dark ? 1 : 0
            border.color: Qt.rgba(Theme.secondary.r, Theme.secondary.g, Theme.secondary.b, 0.35)
        }

        Item {
            objectName: "bottomSheetHandle"
            width: parent.width
            height: sheet.handleAreaHeight
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Fechar painel")
            Accessible.onPressAction: sheet.close()

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 12
                width: 32
                height: 4
                radius: 2
                color: Theme.textOnSurface
                opacity: 0.4
            }

            DragHandler {
                target: null
                xAxis.enabled: false
                onTranslationChanged: sheet.dragOffset = Math.max(0, translation.y)
                onActiveChanged: {
                    if (active)
                        settle.stop();
                    else if (sheet.dragOffset > sheet.height / 4)
                        sheet.close();
                    else
                        settle.start();
                }
            }
        }
    }
}
