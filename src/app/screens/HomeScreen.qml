import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmar

// The main screen after sign-in: one category's tasks (or all of them),
// the drawer of views and actions, search, the deadline filter, the sort
// choice, the category dialogs and, on wide windows, the side panel.
// While tasks are selected, the selection bar and the bulk action bar take
// the places of the header and of the floating buttons.
Page {
    id: page

    readonly property bool selecting: SelectionProvider.isSelecting

    // A back request ends a selection instead of leaving the screen; true
    // when it did.
    function handleBack(): bool {
        if (!page.selecting)
            return false;
        SelectionProvider.clear();
        return true;
    }

    Accessible.name: qsTr("Suas tarefas")
    background: Rectangle {
        color: Theme.background
    }
    Component.onCompleted: homeState.start()

    HomeScreenState {
        id: homeState

        width: page.width
    }

    HomeScreenBulkActions {
        id: bulkActions
    }

    header: Item {
        implicitHeight: page.selecting ? selectionBar.implicitHeight : categoryHeader.implicitHeight

        HomeScreenHeader {
            id: categoryHeader

            anchors.fill: parent
            visible: !page.selecting
            home: homeState
            onMenuRequested: drawer.open()
        }

        HomeScreenSelectionBar {
            id: selectionBar

            anchors.fill: parent
            visible: page.selecting
            actions: bulkActions
            home: homeState
        }
    }

    footer: HomeScreenBulkBar {
        objectName: "bulkBar"
        visible: page.selecting
        actions: bulkActions
        onMoveRequested: moveSheet.open()
        onDeleteRequested: bulkDeleteDialog.open()
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            TaskListView {
                id: taskList

                anchors.fill: parent
                visible: !emptyWide.visible
                tasks: homeState.visibleTasks
                showCategory: homeState.showCategory
                reorderable: homeState.manualSort
                categories: homeState.categories
                editScope: homeState
            }

            Label {
                id: emptyWide

                objectName: "emptyWide"
                anchors.centerIn: parent
                visible: homeState.wide && homeState.visibleTasks.count === 0 && !homeState.searchOpen
                text: qsTr("Nenhuma tarefa")
                color: "#9E9E9E"
                font.pointSize: 14
            }
        }

        Rectangle {
            visible: sidePanel.visible
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            color: Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.15)
        }

        HomeScreenSidePanel {
            id: sidePanel

            objectName: "sidePanel"
            visible: homeState.wide && homeState.sidePanelOpen
            Layout.preferredWidth: homeState.sidePanelWidth
            Layout.fillHeight: true
            home: homeState
        }
    }

    HomeScreenFloatingButton {
        objectName: "menuButton"
        visible: !page.selecting
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 20
        tooltip: qsTr("Menu")
        iconPath: TaskIcons.menu
        iconColor: "#B99954"
        onClicked: drawer.open()
    }

    // Dictation, then the assistant with what was said. (The conversations
    // list takes its place between this and "Nova tarefa" when it arrives.)
    HomeScreenFloatingButton {
        objectName: "voiceButton"
        visible: !page.selecting
        anchors.horizontalCenter: newTaskButton.horizontalCenter
        anchors.bottom: newTaskButton.top
        anchors.bottomMargin: 12
        tooltip: qsTr("Falar com IA")
        iconPath: TaskIcons.microphone
        onClicked: homeState.talkToAssistant()
    }

    HomeScreenFloatingButton {
        id: newTaskButton

        objectName: "newTaskButton"
        visible: !page.selecting
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        anchors.rightMargin: 20 + (sidePanel.visible ? sidePanel.width + 1 : 0)
        Accessible.name: qsTr("Nova tarefa")
        iconPath: TaskIcons.add
        onClicked: homeState.newTask()
    }

    HomeScreenDrawer {
        id: drawer

        home: homeState
        interactive: !page.selecting
        onCategoryMenuRequested: name => {
            categoryMenu.category = name;
            categoryMenu.open();
        }
        onNewCategoryRequested: newCategoryDialog.open()
        onSearchRequested: homeState.openSearch()
        onFilterRequested: filterSheet.open()
        onSortRequested: sortSheet.open()
        onSignOutRequested: AuthService.signOutFrom(page)
    }

    HomeScreenFilterSheet {
        id: filterSheet

        home: homeState
    }

    HomeScreenSortSheet {
        id: sortSheet

        home: homeState
    }

    HomeScreenCategoryMenu {
        id: categoryMenu

        home: homeState
        onRenameRequested: name => {
            renameDialog.category = name;
            renameDialog.open();
        }
        onDeleteRequested: name => {
            deleteDialog.category = name;
            deleteDialog.open();
        }
    }

    HomeScreenNewCategoryDialog {
        id: newCategoryDialog

        home: homeState
    }

    HomeScreenRenameDialog {
        id: renameDialog

        home: homeState
    }

    HomeScreenDeleteDialog {
        id: deleteDialog

        home: homeState
    }

    HomeScreenMoveSheet {
        id: moveSheet

        actions: bulkActions
        home: homeState
        onNewCategoryRequested: moveDialog.open()
    }

    HomeScreenMoveDialog {
        id: moveDialog

        actions: bulkActions
    }

    HomeScreenBulkDeleteDialog {
        id: bulkDeleteDialog

        actions: bulkActions
    }
}
