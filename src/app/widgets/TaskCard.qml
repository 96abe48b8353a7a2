import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmar

// One task at a glance, with its quick edits: the check circle completes or
// reopens it, the badge cycles the priority, the chip moves it to another
// category, the pencil renames it in place, the date opens the pickers and
// the boxes tick subtasks. A tap elsewhere opens the editor. A long press
// starts selecting tasks; while that goes on, a tap adds or removes the card.
Item {
    id: card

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

    property bool showCategory: false
    property var categories: []
    readonly property bool selecting: SelectionProvider.isSelecting
    // Reading the count makes the binding follow the selection: every id
    // added or removed changes it.
    readonly property bool selected: SelectionProvider.count > 0 && SelectionProvider.isSelected(taskId)
    // Quick edits wait until the selection is over.
    readonly property bool editable: !done && !selecting
    property bool editingName: false
    property bool choosingCategory: false
    // 0 = no line through the title, 1 = a full line.
    property real strike: done ? 1 : 0
    // Room kept free at the right for the drag handle.
    property real trailingSpace: 0

    signal openRequested

    // A tap on the card: the editor, or the selection while one is made.
    function activate() {
        if (card.selecting)
            SelectionProvider.toggle(card.taskId);
        else
            card.openRequested();
    }
    function tapCheck() {
        if (card.selecting)
            SelectionProvider.toggle(card.taskId);
        else
            TaskCardActions.toggleDone(card.taskId);
    }
    function longPress() {
        if (!card.selecting)
            SelectionProvider.startSelection(card.taskId);
    }

    function startRename() {
        nameField.text = card.name;
        card.editingName = true;
        nameField.forceActiveFocus();
    }
    function saveName() {
        const text = nameField.text;
        card.editingName = false;
        nameField.focus = false;
        TaskCardActions.rename(card.taskId, text);
    }
    function cancelName() {
        nameField.text = card.name;
        card.editingName = false;
        nameField.focus = false;
    }

    implicitHeight: frame.implicitHeight
    opacity: done ? 0.65 : 1
    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.selectable: true
    Accessible.selected: selected
    Accessible.onPressAction: card.activate()

    Behavior on strike {
        NumberAnimation {
            duration: 600
            easing.type: Easing.InOutQuad
        }
    }

    onNameChanged: {
        if (!editingName)
            nameField.text = name;
    }

    // A soft drop shadow under the card: deeper for open tasks.
    Rectangle {
        anchors.fill: frame
        anchors.topMargin: card.done ? 1 : 3
        anchors.leftMargin: 1
        anchors.rightMargin: -1
        anchors.bottomMargin: card.done ? -1 : -3
        radius: frame.radius
        color: "black"
        opacity: Theme.dark ? 0.35 : 0.08
    }

    Rectangle {
        id: frame

        width: parent.width
        implicitHeight: content.implicitHeight + 24
        radius: 12
        color: Theme.surface
        border.width: card.selected ? 2.5 : 1
        border.color: card.selected ? Theme.primary : card.done ? (Theme.dark ? "#3A3A3A" : "#E0E0E0") : Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.25)

        MouseArea {
            objectName: "cardTapArea"
            anchors.fill: parent
            onClicked: card.activate()
            onPressAndHold: card.longPress()
        }

        RowLayout {
            id: content

            x: 12
            y: 12
            width: parent.width - 24 - card.trailingSpace
            spacing: 12

            // The check circle, cross-fading between its two looks.
            Item {
                objectName: "taskCheck"
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 2
                implicitWidth: 26
                implicitHeight: 26
                Accessible.role: Accessible.CheckBox
                Accessible.name: card.selecting ? qsTr("Selecionar %1").arg(card.name) : card.done ? qsTr("Reabrir %1").arg(card.name) : qsTr("Concluir %1").arg(card.name)
                Accessible.checked: card.selecting ? card.selected : card.done
                Accessible.onPressAction: card.tapCheck()

                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: "transparent"
                    border.width: 2
                    border.color: "#BDBDBD"
                    opacity: !card.selecting && !card.done ? 1 : 0

                    Behavior on opacity {
                        NumberAnimation {
                            duration: 150
                        }
                    }
                }
                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: "#43A047"
                    opacity: !card.selecting && card.done ? 1 : 0

                    Behavior on opacity {
                        NumberAnimation {
                            duration: 150
                        }
                    }

                    TaskIcon {
                        anchors.centerIn: parent
                        size: 18
                        path: TaskIcons.check
                        color: "white"
                    }
                }
                // The selection's circle: filled with a check when selected.
                Rectangle {
                    objectName: "selectionMark"
                    anchors.fill: parent
                    radius: width / 2
                    color: card.selected ? Theme.primary : "transparent"
                    border.width: card.selected ? 0 : 2
                    border.color: "#9E9E9E"
                    opacity: card.selecting ? 1 : 0
                    visible: opacity > 0

                    Behavior on opacity {
                        NumberAnimation {
                            duration: 150
                        }
                    }

                    TaskIcon {
                        anchors.centerIn: parent
                        visible: card.selected
                        size: 18
                        path: TaskIcons.check
                        color: "white"
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -6
                    cursorShape: Qt.PointingHandCursor
                    onClicked: card.tapCheck()
                    onPressAndHold: card.longPress()
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6

                // Priority and, in "Todas", the category.
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8

                    TaskHoverTarget {
                        active: card.editable
                        tooltip: qsTr("Tap para mudar prioridade")
                        onActivated: TaskCardActions.cyclePriority(card.taskId)

                        PriorityBadge {
                            priority: card.priority
                        }
                    }

                    TaskHoverTarget {
                        visible: card.showCategory && !card.choosingCategory
                        active: card.editable
                        tooltip: qsTr("Tap para mudar categoria")
                        onActivated: card.choosingCategory = true

                        TaskCategoryChip {
                            text: card.category
                        }
                    }

                    // The inline category picker.
                    RowLayout {
                        visible: card.showCategory && card.choosingCategory
                        spacing: 2

                        ComboBox {
                            objectName: "inlineCategoryPicker"
                            model: card.categories
                            currentIndex: Math.max(0, card.categories.indexOf(card.category))
                            implicitHeight: 36
                            font.pointSize: 11
                            Accessible.name: qsTr("Categoria")
                            onActivated: index => {
                                const chosen = card.categories[index];
                                card.choosingCategory = false;
                                TaskCardActions.moveToCategory(card.taskId, chosen);
                            }
                        }
                        RoundButton {
                            flat: true
                            implicitWidth: 32
                            implicitHeight: 32
                            Accessible.name: qsTr("Cancelar")
                            ToolTip.visible: hovered
                            ToolTip.text: qsTr("Cancelar")
                            onClicked: card.choosingCategory = false

                            TaskIcon {
                                anchors.centerIn: parent
                                size: 16
                                path: TaskIcons.close
                                color: "#9E9E9E"
                            }
                        }
                    }
                }

                // The title, struck through as the task is done.
                RowLayout {
                    Layout.fillWidth: true
                    visible: !card.editingName
                    spacing: 4

                    Label {
                        id: title

                        objectName: "taskTitle"
                        Layout.maximumWidth: card.width - 120
                        text: card.name
                        font.bold: true
                        font.pointSize: 13
                        wrapMode: Text.Wrap
                        color: card.done ? "#9E9E9E" : Theme.textOnSurface

                        Rectangle {
                            visible: card.strike > 0
                            y: title.height / 2 - 1
                            width: Math.min(title.paintedWidth, title.width) * card.strike
                            height: 2
                            radius: 1
                            color: "#9E9E9E"
                        }
                    }

                    TaskHoverTarget {
                        visible: card.editable
                        tooltip: qsTr("Editar nome")
                        onActivated: card.startRename()

                        TaskIcon {
                            size: 16
                            path: TaskIcons.edit
                            color: Qt.rgba(Theme.textOnSurface.r, Theme.textOnSurface.g, Theme.textOnSurface.b, 0.55)
                        }
                    }
                }

                // The inline name editor.
                RowLayout {
                    Layout.fillWidth: true
                    visible: card.editingName
                    spacing: 4

                    TextField {
                        id: nameField

                        objectName: "inlineNameField"
                        Layout.fillWidth: true
                        text: card.name
                        font.bold: true
                        inputMethodHints: Qt.ImhNoPredictiveText
                        Accessible.name: qsTr("Nome da tarefa")
                        onAccepted: card.saveName()
                        Keys.onEscapePressed: card.cancelName()
                    }
                    RoundButton {
                        flat: true
                        implicitWidth: 36
                        implicitHeight: 36
                        Accessible.name: qsTr("Salvar")
                        ToolTip.visible: hovered
                        ToolTip.text: qsTr("Salvar")
                        onClicked: card.saveName()

                        TaskIcon {
                            anchors.centerIn: parent
                            size: 20
                            path: TaskIcons.check
                            color: "#43A047"
                        }
                    }
                    RoundButton {
                        flat: true
                        implicitWidth: 36
                        implicitHeight: 36
                        Accessible.name: qsTr("Cancelar")
                        ToolTip.visible: hovered
                        ToolTip.text: qsTr("Cancelar")
                        onClicked: card.cancelName()

                        TaskIcon {
                            anchors.centerIn: parent
                            size: 20
                            path: TaskIcons.close
                            color: "#9E9E9E"
                        }
                    }
                }

                // The deadline, and the overdue mark for open tasks.
                RowLayout {
                    Layout.fillWidth: true
                    visible: card.hasDeadline
                    spacing: 6

                    TaskHoverTarget {
                        active: card.editable
                        tooltip: qsTr("Tap para editar prazo")
                        onActivated: TaskCardActions.editDeadline(card.taskId)

                        TaskDeadlineLabel {
                            text: card.deadlineText
                            tint: card.deadlineColor
                        }
                    }
                    Label {
                        objectName: "overdueMark"
                        visible: card.deadlinePast && !card.done
                        text: qsTr("• Atrasada")
                        color: "#F44336"
                        font.bold: true
                        font.pointSize: 11
                    }
                }

                // Notes, at most three lines.
                Rectangle {
                    Layout.fillWidth: true
                    visible: card.notes.length > 0
                    Layout.preferredHeight: notesLabel.implicitHeight + 12
                    radius: 8
                    color: Qt.rgba(Theme.textOnSurface.r, Theme.textOnSurface.g, Theme.textOnSurface.b, 0.05)

                    Label {
                        id: notesLabel

                        x: 8
                        y: 6
                        width: parent.width - 16
                        text: card.notes
                        font.italic: true
                        font.pointSize: 11
                        wrapMode: Text.Wrap
                        maximumLineCount: 3
                        elide: Text.ElideRight
                        color: Qt.rgba(Theme.textOnSurface.r, Theme.textOnSurface.g, Theme.textOnSurface.b, 0.75)
                    }
                }

                TaskSubtaskSummary {
                    Layout.fillWidth: true
                    visible: card.subtasks.length > 0
                    subtasks: card.subtasks
                    doneCount: card.subtasksDone
                    locked: card.done || card.selecting
                    onToggled: subtaskId => TaskCardActions.toggleSubtask(card.taskId, subtaskId)
                }

                Label {
                    Layout.fillWidth: true
                    text: qsTr("Criada em ") + card.dateAddedText
                    font.italic: true
                    font.pointSize: 9
                    color: "#9E9E9E"
                }
            }
        }
    }
}
