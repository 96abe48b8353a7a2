import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmar

// One subtask of the editor: its check box, its title (struck through and
// grey when done), a handle that drags it to another place and a delete
// button. Dragging only moves the row on screen; the drop is reported.
Item {
    id: row

    required property string title
    required property bool done
    required property int index

    // Vertical distance the row is being dragged.
    property real dragOffset: 0

    signal toggled
    signal removed
    signal dropped(real offset)

    implicitHeight: 40
    z: handleArea.pressed ? 2 : 0

    Rectangle {
        anchors.fill: content
        visible: handleArea.pressed
        color: Theme.surface
        radius: 8
        border.width: 1
        border.color: Qt.rgba(Theme.textOnSurface.r, Theme.textOnSurface.g, Theme.textOnSurface.b, 0.2)
    }

    RowLayout {
        id: content

        width: parent.width
        height: parent.height
        y: row.dragOffset
        spacing: 0

        CheckBox {
            checked: row.done
            Accessible.name: row.title
            onClicked: row.toggled()
        }
        Label {
            Layout.fillWidth: true
            text: row.title
            elide: Text.ElideRight
            font.pixelSize: 14
            font.strikeout: row.done
            color: row.done ? "#9E9E9E" : Theme.textOnSurface
        }
        Item {
            implicitWidth: 36
            implicitHeight: 36
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Reordenar %1").arg(row.title)

            TaskIcon {
                anchors.centerIn: parent
                size: 20
                path: TaskIcons.dragHandle
                color: "#9E9E9E"
            }
            MouseArea {
                id: handleArea

                property real startY: 0

                anchors.fill: parent
                cursorShape: Qt.SizeVerCursor
                preventStealing: true
                onPressed: mouse => startY = mapToItem(row.parent, mouse.x, mouse.y).y
                onPositionChanged: mouse => row.dragOffset = mapToItem(row.parent, mouse.x, mouse.y).y - startY
                onReleased: {
                    const offset = row.dragOffset;
                    row.dragOffset = 0;
                    row.dropped(offset);
                }
                onCanceled: row.dragOffset = 0
            }
        }
        ToolButton {
            implicitWidth: 36
            implicitHeight: 36
            Accessible.name: qsTr("Excluir subtarefa %1").arg(row.title)
            ToolTip.text: qsTr("Excluir")
            ToolTip.visible: hovered
            onClicked: row.removed()

            contentItem: Item {
                TaskIcon {
                    anchors.centerIn: parent
                    size: 18
                    path: TaskIcons.close
                    color: "#E53935"
                }
            }
        }
    }
}
