pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmar

// The one form in which a task is created or edited in full. Full screen it
// has its own title bar and closes itself after a save or a deletion; in the
// home screen's side panel (`embedded`) it has no title bar, saves changes
// to a stored task on its own after a pause, and asks the panel to close.
// The logic lives in TaskEditScreenState.
Page {
    id: page

    // The task to edit; empty for a new task.
    property string taskId
    // The category a new task starts in; empty for "Geral".
    property string initialCategory
    property bool embedded: false
    readonly property TaskEditScreenState editState: editState

    readonly property string saveIcon: "M17 3H5c-1.11 0-2 .9-2 2v14c0 1.1.89 2 2 2h14c1.1 0 2-.9 2-2V7l-4-4zm-5 16c-1.66 0-3-1.34-3-3s1.34-3 3-3 3 1.34 3 3-1.34 3-3 3zm3-10H5V5h10v4z"
    readonly property string backIcon: "M20 11H7.83l5.59-5.59L12 4l-8 8 8 8 1.41-1.41L7.83 13H20v-2z"

    // The side panel closes the editor through this; full screen pops.
    signal closeRequested

    objectName: "taskEditScreen"
    function showTask() {
        editState.show(page.taskId, page.initialCategory);
    }

    Accessible.name: editState.title
    background: Rectangle {
        color: page.embedded ? Theme.surface : Theme.background
    }

    TaskEditScreenState {
        id: editState

        embedded: page.embedded
        nameHasSelection: nameField.selectedText.length > 0
        onCloseRequested: {
            if (page.embedded)
                page.closeRequested();
            else
                Navigator.pop();
        }
    }

    Component.onCompleted: {
        page.showTask();
        // The side panel's editor exists before it is shown: no focus there.
        if (!editState.isEditing && !page.embedded)
            nameField.forceActiveFocus();
    }
    // A new task in the side panel starts with the cursor in its name.
    onVisibleChanged: {
        if (visible && page.embedded && !editState.isEditing)
            nameField.forceActiveFocus();
    }
    onTaskIdChanged: showTimer.restart()
    onInitialCategoryChanged: showTimer.restart()

    // The side panel changes the task and the category together: take
    // them in once both have arrived.
    Timer {
        id: showTimer

        interval: 0
        onTriggered: page.showTask()
    }

    header: ToolBar {
        visible: !page.embedded
        Material.background: Theme.topBar
        Material.foreground: Theme.text

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 8
            spacing: 4

            ToolButton {
                Accessible.name: qsTr("Voltar")
                ToolTip.text: qsTr("Voltar")
                ToolTip.visible: hovered
                onClicked: Navigator.pop()

                contentItem: Item {
                    implicitWidth: 24
                    implicitHeight: 24

                    TaskIcon {
                        anchors.centerIn: parent
                        path: page.backIcon
                        color: Theme.text
                    }
                }
            }
            Label {
                objectName: "editorTitle"
                Layout.fillWidth: true
                text: editState.title
                color: Theme.text
                font.pixelSize: 18
                font.bold: true
                elide: Text.ElideRight
            }
            ToolButton {
                visible: editState.isEditing
                enabled: !editState.saving
                Accessible.name: qsTr("Excluir")
                ToolTip.text: qsTr("Excluir")
                ToolTip.visible: hovered
                onClicked: deleteDialog.open()

                contentItem: Item {
                    implicitWidth: 24
                    implicitHeight: 24

                    TaskIcon {
                        anchors.centerIn: parent
                        path: TaskIcons.trash
                        color: Theme.text
                    }
                }
            }
            ToolButton {
                objectName: "titleSaveButton"
                enabled: !editState.saving
                text: qsTr("Salvar")
                font.capitalization: Font.MixedCase
                font.bold: true
                Accessible.name: qsTr("Salvar")
                onClicked: editState.save()

                contentItem: Item {
                    implicitWidth: 56
                    implicitHeight: 24

                    Label {
                        anchors.centerIn: parent
                        visible: !editState.saving
                        text: qsTr("Salvar")
                        color: Theme.text
                        font.bold: true
                    }
                    BusyIndicator {
                        anchors.centerIn: parent
                        visible: editState.saving
                        running: visible
                        width: 16
                        height: 16
                        padding: 0
                        Material.accent: Theme.text
                    }
                }
            }
        }
    }

    ScrollView {
        id: scroll

        objectName: "editorScroll"
        anchors.fill: parent
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            width: scroll.availableWidth - 32
            x: 16
            spacing: 6

            Item {
                Layout.preferredHeight: 4
            }

            // The field's label stays readable once the field has text.
            Label {
                opacity: nameField.text.length > 0 ? 1 : 0
                text: qsTr("Nome da tarefa *")
                color: Theme.primary
                font.pixelSize: 11
                Layout.leftMargin: 44
                Accessible.ignored: true
            }
            TextField {
                id: nameField

                objectName: "nameField"
                Layout.fillWidth: true
                placeholderText: qsTr("Nome da tarefa *")
                text: editState.name
                leftPadding: 44
                inputMethodHints: Qt.ImhNoPredictiveText
                Accessible.name: qsTr("Nome da tarefa *")
                onTextEdited: editState.name = text
                onAccepted: {
                    nameField.focus = false;
                    editState.submitName();
                }

                TaskIcon {
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    size: 20
                    path: TaskIcons.checklist
                    color: Theme.primary
                }
            }
            Label {
                objectName: "nameError"
                visible: editState.nameError.length > 0
                text: editState.nameError
                color: Theme.error
                font.pixelSize: 12
                Layout.leftMargin: 12
            }

            TaskEditSectionLabel {
                text: qsTr("Status")
            }
            TaskEditStatusControl {
                Layout.fillWidth: true
                current: editState.status
                onChosen: index => editState.chooseStatus(index)
            }

            TaskEditSectionLabel {
                text: qsTr("Prioridade: ") + editState.priorityLabel
            }
            Slider {
                id: prioritySlider

                Layout.fillWidth: true
                from: 1
                to: 5
                stepSize: 1
                snapMode: Slider.SnapAlways
                value: editState.priority
                Material.accent: editState.priorityColor
                Accessible.name: qsTr("Prioridade")
                onMoved: editState.choosePriority(value)

                ToolTip {
                    parent: prioritySlider.handle
                    visible: prioritySlider.pressed
                    text: editState.priorityLabel
                }
            }
            RowLayout {
                Layout.fillWidth: true

                Repeater {
                    model: [qsTr("Baixa"), qsTr("Média"), qsTr("Alta")]

                    delegate: Label {
                        required property string modelData
                        required property int index

                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        horizontalAlignment: index === 0 ? Text.AlignLeft : index === 1 ? Text.AlignHCenter : Text.AlignRight
                        text: modelData
                        color: "#9E9E9E"
                        font.pixelSize: 11
                    }
                }
            }

            TaskEditSectionLabel {
                text: qsTr("Prazo")
            }
            RowLayout {
                Layout.fillWidth: true

                Button {
                    objectName: "deadlineButton"
                    Layout.fillWidth: true
                    flat: true
                    text: editState.deadlineText
                    font.capitalization: Font.MixedCase
                    Accessible.name: editState.deadlineText
                    onClicked: editState.pickDeadline()

                    background: Rectangle {
                        implicitHeight: 44
                        radius: 8
                        color: "transparent"
                        border.width: 1
                        border.color: Qt.rgba(Theme.textOnSurface.r, Theme.textOnSurface.g, Theme.textOnSurface.b, 0.35)
                    }
                    contentItem: RowLayout {
                        spacing: 8

                        TaskIcon {
                            size: 20
                            path: TaskIcons.calendar
                            color: Theme.primary
                        }
                        Label {
                            Layout.fillWidth: true
                            text: editState.deadlineText
                            color: Theme.textOnSurface
                        }
                    }
                }
                ToolButton {
                    visible: editState.hasDeadline
                    Accessible.name: qsTr("Remover prazo")
                    ToolTip.text: qsTr("Remover prazo")
                    ToolTip.visible: hovered
                    onClicked: editState.clearDeadline()

                    contentItem: Item {
                        implicitWidth: 24
                        implicitHeight: 24

                        TaskIcon {
                            anchors.centerIn: parent
                            size: 20
                            path: TaskIcons.close
                            color: Theme.textOnSurface
                        }
                    }
                }
            }

            // The reminder choice takes its place here, under "Lembretes",
            // when there is a deadline.

            TaskEditSectionLabel {
                text: qsTr("Categoria")
            }
            RowLayout {
                Layout.fillWidth: true

                ComboBox {
                    id: categoryBox

                    objectName: "categoryBox"
                    Layout.fillWidth: true
                    model: editState.categories
                    currentIndex: editState.categoryIndex
                    Accessible.name: qsTr("Categoria")
                    onActivated: index => editState.chooseCategory(categoryBox.textAt(index))
                }
                RoundButton {
                    flat: true
                    implicitWidth: 44
                    implicitHeight: 44
                    Accessible.name: qsTr("Nova categoria")
                    ToolTip.text: qsTr("Nova categoria")
                    ToolTip.visible: hovered
                    onClicked: categoryDialog.open()

                    background: Rectangle {
                        radius: 22
                        color: "transparent"
                        border.width: 1
                        border.color: Qt.rgba(Theme.textOnSurface.r, Theme.textOnSurface.g, Theme.textOnSurface.b, 0.35)
                    }
                    contentItem: Item {
                        TaskIcon {
                            anchors.centerIn: parent
                            size: 20
                            path: TaskIcons.add
                            color: Theme.primary
                        }
                    }
                }
            }

            TaskEditSectionLabel {
                text: qsTr("Observações")
            }
            ScrollView {
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(notesArea.implicitHeight, notesArea.topPadding + notesArea.bottomPadding + 5 * notesArea.font.pixelSize * 1.45)

                TextArea {
                    id: notesArea

                    objectName: "notesField"
                    placeholderText: qsTr("Anotações, detalhes...")
                    text: editState.notes
                    wrapMode: TextEdit.Wrap
                    Accessible.name: qsTr("Observações")
                    onTextChanged: {
                        if (text !== editState.notes)
                            editState.notes = text;
                    }
                }
            }

            // The linked conversation takes its place here.

            TaskEditSectionLabel {
                objectName: "subtaskHeading"
                text: editState.subtaskHeading
            }
            Column {
                id: subtaskColumn

                Layout.fillWidth: true
                visible: editState.subtasks.length > 0

                Repeater {
                    model: editState.subtasks

                    delegate: TaskEditSubtaskRow {
                        id: subtaskRow

                        required property var modelData

                        width: subtaskColumn.width
                        title: modelData.title
                        done: modelData.done
                        onToggled: editState.toggleSubtask(index)
                        onRemoved: editState.removeSubtask(index)
                        onDropped: offset => {
                            const moved = Math.round(offset / subtaskRow.height);
                            if (moved !== 0)
                                editState.moveSubtask(index, moved > 0 ? index + moved + 1 : index + moved);
                        }
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true

                TextField {
                    id: subtaskField

                    objectName: "subtaskField"
                    Layout.fillWidth: true
                    placeholderText: qsTr("Adicionar subtarefa...")
                    text: editState.subtaskInput
                    Accessible.name: qsTr("Adicionar subtarefa...")
                    onTextEdited: editState.subtaskInput = text
                    onAccepted: editState.addSubtask()
                }
                RoundButton {
                    implicitWidth: 44
                    implicitHeight: 44
                    highlighted: true
                    Accessible.name: qsTr("Adicionar")
                    ToolTip.text: qsTr("Adicionar")
                    ToolTip.visible: hovered
                    onClicked: editState.addSubtask()

                    contentItem: Item {
                        TaskIcon {
                            anchors.centerIn: parent
                            size: 20
                            path: TaskIcons.add
                            color: Theme.onPrimary
                        }
                    }
                }
            }

            Button {
                objectName: "saveButton"
                Layout.fillWidth: true
                Layout.topMargin: 16
                highlighted: true
                enabled: !editState.saving
                text: editState.saveLabel
                font.capitalization: Font.MixedCase
                Accessible.name: editState.saveLabel
                onClicked: editState.save()

                contentItem: RowLayout {
                    spacing: 8

                    Item {
                        Layout.fillWidth: true
                    }
                    Item {
                        implicitWidth: 18
                        implicitHeight: 18

                        TaskIcon {
                            anchors.fill: parent
                            visible: !editState.saving
                            path: page.saveIcon
                            color: Theme.onPrimary
                        }
                        BusyIndicator {
                            anchors.fill: parent
                            visible: editState.saving
                            running: visible
                            padding: 0
                            Material.accent: "#FFFFFF"
                        }
                    }
                    Label {
                        text: editState.saveLabel
                        color: Theme.onPrimary
                        font.bold: true
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                }
            }

            Button {
                objectName: "panelDeleteButton"
                visible: page.embedded && editState.isEditing
                Layout.fillWidth: true
                Layout.topMargin: 8
                flat: true
                text: qsTr("Excluir")
                font.capitalization: Font.MixedCase
                Accessible.name: qsTr("Excluir")
                onClicked: deleteDialog.open()

                background: Rectangle {
                    implicitHeight: 44
                    radius: 22
                    color: "transparent"
                    border.width: 1
                    border.color: "#E53935"
                }
                contentItem: RowLayout {
                    spacing: 8

                    Item {
                        Layout.fillWidth: true
                    }
                    TaskIcon {
                        size: 18
                        path: TaskIcons.trash
                        color: "#E53935"
                    }
                    Label {
                        text: qsTr("Excluir")
                        color: "#E53935"
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                }
            }
            Label {
                objectName: "createdText"
                visible: page.embedded && editState.isEditing
                Layout.alignment: Qt.AlignHCenter
                text: editState.createdText
                color: "#9E9E9E"
                font.italic: true
                font.pixelSize: 11
            }

            Item {
                Layout.preferredHeight: 24
            }
        }
    }

    TaskEditDeleteDialog {
        id: deleteDialog

        onConfirmed: editState.deleteTask()
    }

    TaskEditCategoryDialog {
        id: categoryDialog

        onCreated: name => editState.createCategory(name)
    }
}
