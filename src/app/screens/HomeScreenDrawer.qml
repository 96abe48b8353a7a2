import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmar

// The side drawer: the views ("Todas" and one per category), a new
// category, and the actions of the screen.
Drawer {
    id: drawer

    required property HomeScreenState home

    signal categoryMenuRequested(string name)
    signal newCategoryRequested
    signal searchRequested
    signal filterRequested
    signal sortRequested
    signal signOutRequested

    width: Math.min(304, parent ? parent.width * 0.85 : 304)
    height: parent ? parent.height : 0

    background: Rectangle {
        color: Theme.surface
    }

    ColumnLayout {
        objectName: "drawerContent"
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 132
            color: "#0C5E33"

            ColumnLayout {
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                anchors.margins: 16
                spacing: 8

                RoundedImage {
                    Layout.preferredWidth: 36
                    Layout.preferredHeight: 36
                    source: "qrc:/assets/logo.png"
                    radius: 8
                    Accessible.role: Accessible.Graphic
                    Accessible.name: qsTr("Logotipo do Velmar")
                }
                RowLayout {
                    spacing: 10

                    Label {
                        text: qsTr("Velmar")
                        font.pointSize: 18
                        font.bold: true
                        color: "#F5EFD6"
                    }
                    Rectangle {
                        objectName: "versionBadge"
                        visible: drawer.home.versionText.length > 0
                        implicitWidth: versionLabel.implicitWidth + 12
                        implicitHeight: versionLabel.implicitHeight + 4
                        radius: height / 2
                        color: Qt.rgba(0.73, 0.6, 0.33, 0.3)
                        border.color: "#B99954"
                        border.width: 1

                        Label {
                            id: versionLabel

                            anchors.centerIn: parent
                            text: "v" + drawer.home.versionText
                            font.pointSize: 9
                            color: "#B99954"
                        }
                    }
                }
            }
        }

        HomeScreenDrawerViews {
            Layout.fillWidth: true
            Layout.fillHeight: true
            home: drawer.home
            onViewChosen: drawer.close()
            onCategoryMenuRequested: name => {
                drawer.close();
                drawer.categoryMenuRequested(name);
            }
            onNewCategoryRequested: {
                drawer.close();
                drawer.newCategoryRequested();
            }
        }

        MenuSeparator {
            Layout.fillWidth: true
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.margins: 8
            spacing: 0

            HomeScreenDrawerEntry {
                text: qsTr("Pesquisar")
                iconPath: TaskIcons.search
                onClicked: {
                    drawer.close();
                    drawer.searchRequested();
                }
            }
            HomeScreenDrawerEntry {
                text: qsTr("Filtrar por prazo")
                iconPath: TaskIcons.filter
                dotted: drawer.home.filterActive
                onClicked: {
                    drawer.close();
                    drawer.filterRequested();
                }
            }
            HomeScreenDrawerEntry {
                text: qsTr("Ordenar")
                iconPath: TaskIcons.sort
                onClicked: {
                    drawer.close();
                    drawer.sortRequested();
                }
            }
            HomeScreenDrawerEntry {
                text: qsTr("Sair")
                iconPath: TaskIcons.logout
                onClicked: {
                    drawer.close();
                    drawer.signOutRequested();
                }
            }
        }
    }
}
