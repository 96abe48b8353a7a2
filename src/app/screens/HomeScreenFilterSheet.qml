import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmar

// The deadline filter: seven chips, the active one selected, and "Limpar"
// while a filter is active. Each choice closes the sheet.
BottomSheet {
    id: sheet

    required property HomeScreenState home

    ColumnLayout {
        width: parent.width
        objectName: "filterSheetContent"
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 12

            Label {
                Layout.fillWidth: true
                text: qsTr("Filtrar por prazo")
                font.pointSize: 15
                font.bold: true
                color: Theme.textOnSurface
            }
            Button {
                visible: sheet.home.filterActive
                flat: true
                text: qsTr("Limpar")
                Material.foreground: Theme.error
                Accessible.name: text
                onClicked: {
                    sheet.home.clearDeadlineFilter();
                    sheet.close();
                }
            }
        }

        HomeScreenFilterChips {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            home: sheet.home
            onChosen: sheet.close()
        }
    }
}
