import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmar

// What can be done with one category: rename it, and delete it unless it
// is the default one.
BottomSheet {
    id: sheet

    required property HomeScreenState home
    property string category

    signal renameRequested(string name)
    signal deleteRequested(string name)

    ColumnLayout {
        width: parent.width
        objectName: "categoryMenuContent"
        spacing: 4

        RowLayout {
            Layout.leftMargin: 20
            Layout.bottomMargin: 8
            spacing: 12

            TaskIcon {
                size: 22
                path: TaskIcons.folder
                color: "#B99954"
            }
            Label {
                text: sheet.category
                font.pointSize: 15
                font.bold: true
                color: Theme.textOnSurface
            }
        }

        ItemDelegate {
            Layout.fillWidth: true
            text: qsTr("Renomear")
            Accessible.name: text
            onClicked: {
                const name = sheet.category;
                sheet.close();
                sheet.renameRequested(name);
            }

            contentItem: RowLayout {
                spacing: 16

                TaskIcon {
                    size: 22
                    path: TaskIcons.edit
                    color: Theme.textOnSurface
                }
                Label {
                    text: qsTr("Renomear")
                    color: Theme.textOnSurface
                }
            }
        }

        ItemDelegate {
            Layout.fillWidth: true
            visible: sheet.home.canDeleteCategory(sheet.category)
            implicitHeight: 64
            text: qsTr("Deletar categoria")
            Accessible.name: text
            onClicked: {
                const name = sheet.category;
                sheet.close();
                sheet.deleteRequested(name);
            }

            contentItem: RowLayout {
                spacing: 16

                TaskIcon {
                    size: 22
                    path: TaskIcons.trash
                    color: Theme.error
                }
                ColumnLayout {
                    spacing: 2

                    Label {
                        text: qsTr("Deletar categoria")
                        color: Theme.error
                    }
                    Label {
                        text: qsTr("As tarefas serão movidas para \"Geral\"")
                        font.pointSize: 10
                        color: Qt.rgba(Theme.textOnSurface.r, Theme.textOnSurface.g, Theme.textOnSurface.b, 0.65)
                    }
                }
            }
        }
    }
}
