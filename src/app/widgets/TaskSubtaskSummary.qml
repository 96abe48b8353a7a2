pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmar

// Progress of a task's checklist and its first four items; ticking an item
// reports it unless the whole task is done.
ColumnLayout {
    id: summary

    property var subtasks: []
    property int doneCount: 0
    property bool locked: false
    readonly property int shownCount: 4

    signal toggled(string subtaskId)

    spacing: 4

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 4
            radius: 2
            color: Qt.rgba(Theme.textOnSurface.r, Theme.textOnSurface.g, Theme.textOnSurface.b, 0.12)

            Rectangle {
                width: summary.subtasks.length > 0 ? parent.width * summary.doneCount / summary.subtasks.length : 0
                height: parent.height
                radius: 2
                color: summary.doneCount === summary.subtasks.length ? "#4CAF50" : Theme.primary
            }
        }
        Label {
            objectName: "subtaskProgress"
            text: summary.doneCount + "/" + summary.subtasks.length
            font.pointSize: 10
            color: Theme.textOnSurface
        }
    }

    Repeater {
        model: summary.subtasks.slice(0, summary.shownCount)

        RowLayout {
            id: item

            required property var modelData

            Layout.fillWidth: true
            spacing: 6

            TaskIcon {
                size: 18
                path: item.modelData.done ? TaskIcons.boxChecked : TaskIcons.boxEmpty
                color: item.modelData.done ? "#43A047" : "#9E9E9E"
                Accessible.role: Accessible.CheckBox
                Accessible.name: item.modelData.title
                Accessible.checked: item.modelData.done
                Accessible.onPressAction: {
                    if (!summary.locked)
                        summary.toggled(item.modelData.subtaskId);
                }

                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -4
                    enabled: !summary.locked
                    cursorShape: Qt.PointingHandCursor
                    onClicked: summary.toggled(item.modelData.subtaskId)
                }
            }
            Label {
                Layout.fillWidth: true
                text: item.modelData.title
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pointSize: 11
                font.strikeout: item.modelData.done
                color: Theme.textOnSurface
                opacity: item.modelData.done ? 0.55 : 1
            }
        }
    }

    Label {
        visible: summary.subtasks.length > summary.shownCount
        text: "+ " + (summary.subtasks.length - summary.shownCount) + qsTr(" subtarefa(s)...")
        font.pointSize: 10
        font.italic: true
        color: "#9E9E9E"
    }
}
