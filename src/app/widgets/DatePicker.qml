pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmar

// A month calendar in Portuguese for picking one day within a range.
// Opened through the Navigator: `result` becomes the day as "yyyy-MM-dd" on
// OK and stays undefined when the picker is cancelled or dismissed.
Popup {
    id: picker

    property string helpText: qsTr("Selecionar data")
    property string initialDate
    property string firstDate
    property string lastDate
    property var result
    // Whether the year list replaces the days, for jumps over many months.
    property bool choosingYear: false

    readonly property var calendarLocale: Qt.locale("pt_BR")

    function confirm() {
        result = calendar.selectedDate;
        close();
    }

    objectName: "datePicker"
    anchors.centerIn: Overlay.overlay
    width: 360
    padding: 0
    modal: true
    focus: true
    Overlay.modal: Scrim {}
    Material.elevation: 6

    background: Rectangle {
        radius: 16
        color: Theme.surface
        border.width: Theme.dark ? 1 : 0
        border.color: Qt.rgba(Theme.secondary.r, Theme.secondary.g, Theme.secondary.b, 0.35)
    }

    DatePickerState {
        id: calendar

        firstDate: picker.firstDate
        lastDate: picker.lastDate
        selectedDate: picker.initialDate
    }

    FocusScope {
        anchors.fill: parent
        implicitWidth: column.implicitWidth
        implicitHeight: column.implicitHeight
        focus: true
        Accessible.role: Accessible.Dialog
        Accessible.name: picker.helpText

        // Arrows move the picked day, Page Up/Down the month on show.
        Keys.onPressed: event => {
            const moves = {
                [Qt.Key_Left]: -1,
                [Qt.Key_Right]: 1,
                [Qt.Key_Up]: -7,
                [Qt.Key_Down]: 7
            };
            if (event.key in moves && !picker.choosingYear) {
                calendar.moveSelection(moves[event.key]);
            } else if (event.key === Qt.Key_PageUp) {
                calendar.showMonthsAhead(-1);
            } else if (event.key === Qt.Key_PageDown) {
                calendar.showMonthsAhead(1);
            } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                picker.confirm();
            } else {
                return;
            }
            event.accepted = true;
        }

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

            Label {
                objectName: "datePickerHeadline"
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.topMargin: 28
                Layout.bottomMargin: 12
                text: calendar.headline
                color: Theme.textOnSurface
                font.pixelSize: 30
                elide: Text.ElideRight
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.textOnSurface
                opacity: 0.15
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12
                Layout.topMargin: 4
                spacing: 0

                ToolButton {
                    id: monthTitle

                    objectName: "datePickerMonthTitle"
                    // Clicks leave the keyboard with the calendar.
                    focusPolicy: Qt.TabFocus
                    text: calendar.shownTitle
                    font.bold: true
                    rightPadding: 36
                    Material.foreground: Theme.textOnSurface
                    Accessible.name: picker.choosingYear ? qsTr("Voltar aos dias") : qsTr("Escolher ano")
                    Accessible.description: calendar.shownTitle
                    onClicked: picker.choosingYear = !picker.choosingYear

                    Chevron {
                        anchors.right: parent.right
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        width: 18
                        height: 18
                        rotation: picker.choosingYear ? -90 : 90
                    }
                }

                Item {
                    Layout.fillWidth: true
                }

                ToolButton {
                    objectName: "datePickerPrevious"
                    focusPolicy: Qt.TabFocus
                    visible: !picker.choosingYear
                    enabled: calendar.canShowPrevious
                    opacity: enabled ? 1 : 0.38
                    Accessible.name: qsTr("Mês anterior")
                    ToolTip.text: Accessible.name
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    onClicked: calendar.showMonthsAhead(-1)

                    Chevron {
                        anchors.centerIn: parent
                        rotation: 180
                    }
                }

                ToolButton {
                    objectName: "datePickerNext"
                    focusPolicy: Qt.TabFocus
                    visible: !picker.choosingYear
                    enabled: calendar.canShowNext
                    opacity: enabled ? 1 : 0.38
                    Accessible.name: qsTr("Próximo mês")
                    ToolTip.text: Accessible.name
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    onClicked: calendar.showMonthsAhead(1)

                    Chevron {
                        anchors.centerIn: parent
                    }
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12
                implicitHeight: weekdays.implicitHeight + 6 * 44

                ColumnLayout {
                    anchors.fill: parent
                    visible: !picker.choosingYear
                    spacing: 0

                    DayOfWeekRow {
                        id: weekdays

                        Layout.fillWidth: true
                        // The linter knows no type for locale in Qt 6.4.
                        locale: picker.calendarLocale // qmllint disable type
                        delegate: Label {
                            required property string narrowName

                            text: narrowName
                            color: Theme.textOnSurface
                            opacity: 0.75
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                    }

                    MonthGrid {
                        id: grid

                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        month: calendar.shownMonth
                        year: calendar.shownYear
                        // The linter knows no type for locale in Qt 6.4.
                        locale: picker.calendarLocale // qmllint disable type
                        spacing: 0
                        // MonthGrid writes a context property into every day
                        // it finds while completing, which Qt 6.4 refuses for
                        // compiled QML with one warning per day: the days are
                        // created just after completion instead.
                        property bool completed: false
                        Component.onCompleted: completed = true

                        contentItem: Grid {
                            rows: 6
                            columns: 7

                            Repeater {
                                model: grid.completed ? grid.source : null
                                delegate: grid.delegate
                            }
                        }

                        delegate: Item {
                            id: dayCell

                            required property int year
                            required property int month
                            required property int day

                            readonly property int key: year * 10000 + (month + 1) * 100 + day
                            readonly property bool picked: key === calendar.selectedKey
                            readonly property bool isToday: key === calendar.todayKey

                            implicitWidth: grid.availableWidth / 7
                            implicitHeight: grid.availableHeight / 6

                            // A press beside an allowed day would fall through to
                            // the grid, which logs the same warning; it ends here.
                            MouseArea {
                                anchors.fill: parent
                            }

                            AbstractButton {
                                id: dayButton

                                anchors.fill: parent
                                // Days of the neighbouring months are left out, as on paper.
                                visible: dayCell.month === grid.month
                                enabled: dayCell.key >= calendar.firstKey && dayCell.key <= calendar.lastKey
                                focusPolicy: Qt.NoFocus
                                hoverEnabled: true
                                text: dayCell.day
                                Accessible.name: calendar.dayName(dayCell.year, dayCell.month, dayCell.day)
                                Accessible.selected: dayCell.picked
                                onClicked: calendar.select(dayCell.year, dayCell.month, dayCell.day)

                                contentItem: Text {
                                    text: dayButton.text
                                    font: dayButton.font
                                    color: dayCell.picked ? Theme.onPrimary : dayCell.isToday ? Theme.primary : Theme.textOnSurface
                                    opacity: dayButton.enabled ? 1 : 0.38
                                    horizontalAlignment: Text.AlignHCenter
                                    verticalAlignment: Text.AlignVCenter
                                }

                                background: Item {
                                    Rectangle {
                                        anchors.centerIn: parent
                                        width: 40
                                        height: 40
                                        radius: 20
                                        color: dayCell.picked ? Theme.primary : dayButton.enabled && dayButton.hovered ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.12) : "transparent"
                                        border.width: dayCell.isToday && !dayCell.picked ? 1 : 0
                                        border.color: Theme.primary
                                    }
                                }
                            }
                        }
                    }
                }

                GridView {
                    id: years

                    anchors.fill: parent
                    visible: picker.choosingYear
                    clip: true
                    cellWidth: width / 3
                    cellHeight: 52
                    model: calendar.lastYear - calendar.firstYear + 1
                    onVisibleChanged: {
                        if (visible)
                            positionViewAtIndex(calendar.shownYear - calendar.firstYear, GridView.Center);
                    }
                    ScrollIndicator.vertical: ScrollIndicator {}

                    delegate: AbstractButton {
                        id: yearCell

                        required property int index
                        readonly property int year: calendar.firstYear + index
                        readonly property bool current: year === calendar.shownYear

                        width: years.cellWidth
                        height: years.cellHeight
                        hoverEnabled: true
                        focusPolicy: Qt.NoFocus
                        text: year
                        Accessible.name: text
                        onClicked: {
                            calendar.showYear(year);
                            picker.choosingYear = false;
                        }

                        contentItem: Text {
                            text: yearCell.text
                            font: yearCell.font
                            color: yearCell.current ? Theme.onPrimary : Theme.textOnSurface
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }

                        background: Item {
                            Rectangle {
                                anchors.centerIn: parent
                                width: 72
                                height: 36
                                radius: 18
                                color: yearCell.current ? Theme.primary : yearCell.hovered ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.12) : "transparent"
                            }
                        }
                    }
                }
            }

            RowLayout {
                Layout.alignment: Qt.AlignRight
                Layout.rightMargin: 12
                Layout.bottomMargin: 8
                spacing: 8

                DialogButton {
                    objectName: "datePickerCancel"
                    text: qsTr("Cancelar")
                    onClicked: picker.close()
                }

                DialogButton {
                    objectName: "datePickerOk"
                    text: qsTr("OK")
                    onClicked: picker.confirm()
                }
            }
        }
    }
}
