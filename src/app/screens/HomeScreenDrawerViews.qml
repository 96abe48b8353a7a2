pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmar

// The views of the drawer: "Todas", one entry per category (a long press
// opens its menu) and "Nova categoria". The current view is highlighted.
Flickable {
    id: views

    required property HomeScreenState home

    signal viewChosen
    signal categoryMenuRequested(string name)
    signal newCategoryRequested

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    contentHeight: entries.implicitHeight + 16
    ScrollBar.vertical: ScrollBar {}

    ColumnLayout {
        id: entries

        x: 8
        y: 8
        width: views.width - 16
        spacing: 0

        HomeScreenDrawerEntry {
            text: qsTr("Todas")
            iconPath: TaskIcons.list
            current: views.home.selectedIndex === 0
            onClicked: {
                views.home.selectCategory(0);
                views.viewChosen();
            }
        }

        MenuSeparator {
            Layout.fillWidth: true
        }

        Repeater {
            model: views.home.categories

            HomeScreenDrawerEntry {
                required property int index
                required property string modelData

                text: modelData
                iconPath: TaskIcons.folder
                current: views.home.selectedIndex === index + 1
                onClicked: {
                    views.home.selectCategory(index + 1);
                    views.viewChosen();
                }
                onLongPressed: views.categoryMenuRequested(modelData)
            }
        }

        HomeScreenDrawerEntry {
            text: qsTr("Nova categoria")
            iconPath: TaskIcons.add
            tint: "#B99954"
            onClicked: views.newCategoryRequested()
        }
    }
}
