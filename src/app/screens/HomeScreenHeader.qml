import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmar

// The category header: the logo (opens the drawer), the view's title with a
// gold dot while a deadline filter is active, or the search field; and the
// button that opens or closes the search.
Rectangle {
    id: header

    required property HomeScreenState home

    signal menuRequested

    implicitHeight: 52
    color: Theme.topBar

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 4
        spacing: 10

        RoundedImage {
            Layout.preferredWidth: 28
            Layout.preferredHeight: 28
            source: "qrc:/assets/logo.png"
            radius: 6
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Abrir menu")
            Accessible.onPressAction: header.menuRequested()

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: header.menuRequested()
            }
        }

        Rectangle {
            Layout.preferredWidth: 1
            Layout.preferredHeight: 24
            color: Qt.rgba(0.96, 0.94, 0.84, 0.3)
        }

        RowLayout {
            Layout.fillWidth: true
            visible: !header.home.searchOpen
            spacing: 6

            Label {
                objectName: "viewTitle"
                Layout.maximumWidth: header.width - 160
                text: header.home.title
                elide: Text.ElideRight
                font.bold: true
                font.pointSize: 15
                color: "#F5EFD6"
            }
            Rectangle {
                objectName: "filterDot"
                visible: header.home.filterActive
                implicitWidth: 7
                implicitHeight: 7
                radius: 3.5
                color: "#B99954"
                Accessible.role: Accessible.Indicator
                Accessible.name: qsTr("Filtro de prazo ativo")
            }
            Item {
                Layout.fillWidth: true
            }
        }

        TextField {
            id: searchField

            objectName: "searchField"
            Layout.fillWidth: true
            visible: header.home.searchOpen
            placeholderText: qsTr("Buscar tarefas...")
            placeholderTextColor: Qt.rgba(0.96, 0.94, 0.84, 0.6)
            color: "#F5EFD6"
            font.pointSize: 13
            background: null
            Accessible.name: qsTr("Buscar tarefas...")
            text: header.home.searchText
            onTextEdited: header.home.searchText = text
            onVisibleChanged: {
                if (visible)
                    forceActiveFocus();
            }
        }

        RoundButton {
            objectName: "searchToggle"
            flat: true
            implicitWidth: 44
            implicitHeight: 44
            Accessible.name: header.home.searchOpen ? qsTr("Fechar busca") : qsTr("Buscar")
            ToolTip.visible: hovered
            ToolTip.text: Accessible.name
            onClicked: header.home.searchOpen ? header.home.closeSearch() : header.home.openSearch()

            TaskIcon {
                anchors.centerIn: parent
                size: 22
                path: header.home.searchOpen ? TaskIcons.close : TaskIcons.search
                color: "#F5EFD6"
            }
        }
    }
}
