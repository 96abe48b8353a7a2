pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmar

// "Mover para categoria": every category, the current one included, and
// "Nova categoria", which asks for a name first.
BottomSheet {
    id: sheet

    required property HomeScreenBulkActions actions
    required property HomeScreenState home

    signal newCategoryRequested

    ColumnLayout {
        width: parent.width
        objectName: "moveSheetContent"
        spacing: 4

        Label {
            Layout.leftMargin: 20
            Layout.bottomMargin: 8
            text: qsTr("Mover para categoria")
            font.pointSize: 15
            font.bold: true
            color: Theme.textOnSurface
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Qt.rgba(Theme.textOnSurface.r, Theme.textOnSurface.g, Theme.textOnSurface.b, 0.15)
        }

        ListView {
            objectName: "moveCategories"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 300)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: sheet.home.categories
            ScrollBar.vertical: ScrollBar {}

            delegate: ItemDelegate {
                id: entry

                required property string modelData

                width: ListView.view.width
                text: modelData
                Accessible.name: modelData
                onClicked: {
                    sheet.actions.moveTo(entry.modelData);
                    sheet.close();
                }

                contentItem: RowLayout {
                    spacing: 16

                    TaskIcon {
                        size: 22
                        path: TaskIcons.folder
                        color: "#B99954"
                    }
                    Label {
                        Layout.fillWidth: true
                        text: entry.modelData
                        elide: Text.ElideRight
                        color: Theme.textOnSurface
                    }
                }
            }
        }

        ItemDelegate {
            Layout.fillWidth: true
            text: qsTr("Nova categoria")
            Accessible.name: text
            onClicked: {
                sheet.close();
                sheet.newCategoryRequested();
            }

            contentItem: RowLayout {
                spacing: 16

                TaskIcon {
                    size: 22
                    path: TaskIcons.add
                    color: "#43A047"
                }
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Nova categoria")
                    font.bold: true
                    color: "#43A047"
                }
            }
        }
    }
}
