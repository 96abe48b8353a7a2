import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmar

// The sort choice: four modes, the current one checked. A choice is stored
// by the task list and closes the sheet.
BottomSheet {
    id: sheet

    required property HomeScreenState home
    // Read when the sheet opens.
    property int current: 0

    onAboutToShow: current = home.sortMode

    ColumnLayout {
        width: parent.width
        objectName: "sortSheetContent"
        spacing: 4

        Label {
            Layout.leftMargin: 20
            Layout.bottomMargin: 8
            text: qsTr("Ordenar por")
            font.pointSize: 15
            font.bold: true
            color: Theme.textOnSurface
        }

        HomeScreenSortEntries {
            Layout.fillWidth: true
            current: sheet.current
            onChosen: mode => {
                sheet.home.setSortMode(mode);
                sheet.close();
            }
        }
    }
}
