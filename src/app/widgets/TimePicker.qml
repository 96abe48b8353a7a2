pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmar

// A 24-hour time picker: two wheels, hours and minutes. Opened through the
// Navigator: `result` becomes the minutes since midnight on OK and stays
// undefined when the picker is cancelled or dismissed.
Popup {
    id: picker

    property string helpText: qsTr("Selecionar horário")
    // Some callers give cancelling a meaning of its own, e.g. "Sem horário".
    property string cancelText: qsTr("Cancelar")
    property int initialHour: 0
    property int initialMinute: 0
    property var result

    function confirm() {
        result = hours.currentIndex * 60 + minutes.currentIndex;
        close();
    }

    objectName: "timePicker"
    anchors.centerIn: Overlay.overlay
    width: 320
    padding: 0
    modal: true
    focus: true
    Overlay.modal: Scrim {}

    background: Rectangle {
        radius: 16
        color: Theme.surface
        border.width: Theme.dark ? 1 : 0
        border.color: Qt.rgba(Theme.secondary.r, Theme.secondary.g, Theme.secondary.b, 0.35)
    }

    component Wheel: Tumbler {
        id: wheel

        visibleItemCount: 5
        wrap: true
        activeFocusOnTab: true
        implicitWidth: 80
        implicitHeight: 220
        font.pixelSize: 26
        delegate: Component {
            Text {
                required property int index
                required property var modelData

                text: String(modelData).padStart(2, "0")
                font: wheel.font
                color: Tumbler.displacement > -0.5 && Tumbler.displacement < 0.5 ? Theme.primary : Theme.textOnSurface
                opacity: 1.0 - Math.min(0.8, Math.abs(Tumbler.displacement) / (wheel.visibleItemCount / 2))
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }

        // A frame round the chosen number of the wheel that has the keyboard.
        Rectangle {
            anchors.centerIn: parent
            width: parent.width
            height: parent.height / wheel.visibleItemCount
            radius: 12
            color: "transparent"
            border.width: wheel.activeFocus ? 2 : 0
            border.color: Theme.primary
        }
    }

    FocusScope {
        anchors.fill: parent
        implicitWidth: column.implicitWidth
        implicitHeight: column.implicitHeight
        focus: true
        Accessible.role: Accessible.Dialog
        Accessible.name: picker.helpText

        Keys.onReturnPressed: picker.confirm()
        Keys.onEnterPressed: picker.confirm()

        ColumnLayout {
            id: column

            anchors.fill: parent
            spacing: 0

            Label {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.topMargin: 20
                text: picker.helpText
                color: Theme.textOnSurface
                opacity: 0.75
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }

            Item {
                Layout.fillWidth: true
                Layout.topMargin: 12
                implicitHeight: dials.implicitHeight

                // The band behind the chosen row of both wheels.
                Rectangle {
                    anchors.centerIn: dials
                    width: dials.width + 24
                    height: hours.height / hours.visibleItemCount
                    radius: 12
                    color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.12)
                }

                Row {
                    id: dials

                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 8

                    Wheel {
                        id: hours

                        objectName: "timePickerHours"
                        focus: true
                        model: 24
                        currentIndex: Math.max(0, Math.min(23, picker.initialHour))
                        Accessible.name: qsTr("Horas")
                    }

                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: ":"
                        color: Theme.textOnSurface
                        font.pixelSize: 26
                    }

                    Wheel {
                        id: minutes

                        objectName: "timePickerMinutes"
                        model: 60
                        currentIndex: Math.max(0, Math.min(59, picker.initialMinute))
                        Accessible.name: qsTr("Minutos")
                    }
                }
            }

            RowLayout {
                Layout.alignment: Qt.AlignRight
                Layout.topMargin: 12
                Layout.rightMargin: 12
                Layout.bottomMargin: 8
                spacing: 8

                DialogButton {
                    objectName: "timePickerCancel"
                    text: picker.cancelText
                    onClicked: picker.close()
                }

                DialogButton {
                    objectName: "timePickerOk"
                    text: qsTr("OK")
                    onClicked: picker.confirm()
                }
            }
        }
    }
}
