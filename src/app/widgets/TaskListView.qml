pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmar

// The cards of the visible tasks. In the manual sort mode each open task
// carries a drag handle at its right edge; dropping it among the open tasks
// reorders them. Empty space after the last card keeps the floating buttons
// off it.
Item {
    id: view

    // A TaskListModel: the tasks in display order.
    property var tasks
    property bool showCategory: false
    property bool reorderable: false
    property var categories: []
    // Whoever opens the editor for a card (the home screen); without one a
    // card opens the editor on a screen of its own.
    property var editScope: null

    readonly property int tailSpace: 210
    readonly property int handleWidth: 48

    function openEditor(taskId: string) {
        if (view.editScope)
            view.editScope.editTask(taskId);
        else
            Navigator.push("screens/TaskEditScreen.qml", {
                taskId: taskId
            });
    }

    Accessible.role: Accessible.List
    Accessible.name: qsTr("Tarefas")

    ColumnLayout {
        objectName: "emptyPlaceholder"
        anchors.centerIn: parent
        visible: list.count === 0
        spacing: 12

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 72
            implicitHeight: 72
            radius: 18
            color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.1)

            TaskIcon {
                anchors.centerIn: parent
                size: 36
                path: TaskIcons.checklist
                color: Theme.primary
            }
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Nenhuma tarefa aqui")
            font.pointSize: 15
            font.bold: true
            color: Theme.text
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Toque em  +  para adicionar")
            font.pointSize: 11
            color: Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.6)
        }
    }

    ListView {
        id: list

        objectName: "taskList"
        anchors.fill: parent
        model: view.tasks
        spacing: 10
        topMargin: 12
        bottomMargin: view.tailSpace
        leftMargin: 12
        rightMargin: 12
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        moveDisplaced: Transition {
            NumberAnimation {
                properties: "y"
                duration: 200
                easing.type: Easing.OutCubic
            }
        }

        delegate: Item {
            id: slot

            required property int index
            required property string taskId
            required property string name
            required property bool done
            required property int priority
            required property string category
            required property string notes
            required property bool hasDeadline
            required property string deadlineText
            required property color deadlineColor
            required property bool deadlinePast
            required property string dateAddedText
            required property var subtasks
            required property int subtasksDone

            readonly property bool hasHandle: view.reorderable && !done
            property real dragOffset: 0
            property bool lifted: false

            width: list.width - list.leftMargin - list.rightMargin
            height: card.implicitHeight
            z: lifted ? 10 : 0

            // The lifted card's shadow, fading in as it leaves the list.
            Rectangle {
                anchors.fill: card
                anchors.margins: -4
                y: slot.dragOffset
                radius: 12
                color: "black"
                opacity: slot.lifted ? (Theme.dark ? 0.5 : 0.2) : 0
                visible: opacity > 0

                Behavior on opacity {
                    NumberAnimation {
                        duration: 200
                    }
                }
            }

            TaskCard {
                id: card

                width: parent.width
                y: slot.dragOffset
                taskId: slot.taskId
                name: slot.name
                done: slot.done
                priority: slot.priority
                category: slot.category
                notes: slot.notes
                hasDeadline: slot.hasDeadline
                deadlineText: slot.deadlineText
                deadlineColor: slot.deadlineColor
                deadlinePast: slot.deadlinePast
                dateAddedText: slot.dateAddedText
                subtasks: slot.subtasks
                subtasksDone: slot.subtasksDone
                showCategory: view.showCategory
                categories: view.categories
                trailingSpace: slot.hasHandle ? view.handleWidth - 12 : 0
                onOpenRequested: view.openEditor(slot.taskId)
            }

            Item {
                objectName: "dragHandle"
                visible: slot.hasHandle
                anchors.right: parent.right
                width: view.handleWidth
                height: card.height
                y: slot.dragOffset
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Arrastar %1").arg(slot.name)

                TaskIcon {
                    anchors.centerIn: parent
                    size: 22
                    path: TaskIcons.dragHandle
                    color: "#9E9E9E"
                }

                MouseArea {
                    id: dragArea

                    property real startY: 0

                    anchors.fill: parent
                    cursorShape: pressed ? Qt.ClosedHandCursor : Qt.OpenHandCursor
                    preventStealing: true
                    onPressed: mouse => {
                        startY = mapToItem(list.contentItem, mouse.x, mouse.y).y;
                        slot.lifted = true;
                    }
                    onPositionChanged: mouse => {
                        slot.dragOffset = mapToItem(list.contentItem, mouse.x, mouse.y).y - startY;
                    }
                    onReleased: {
                        const centre = slot.y + slot.dragOffset + slot.height / 2;
                        const over = list.indexAt(list.width / 2, centre);
                        const from = slot.index;
                        // The drop position counts the dragged card as still
                        // in place: below it means after the card dropped on.
                        let to = over < 0 ? (centre < 0 ? 0 : list.count) : (over > from ? over + 1 : over);
                        const ids = view.tasks.ids();
                        slot.lifted = false;
                        slot.dragOffset = 0;
                        if (to !== from && to !== from + 1)
                            TaskCardActions.reorder(ids, from, to);
                    }
                    onCanceled: {
                        slot.lifted = false;
                        slot.dragOffset = 0;
                    }
                }
            }
        }
    }
}
