pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmar

// The four sort modes, each with its icon, title and subtitle, and a check
// mark for the current one.
ColumnLayout {
    id: entries

    property int current: 0

    signal chosen(int mode)

    spacing: 4

    Repeater {
        model: [
            {
                icon: TaskIcons.dragHandle,
                title: qsTr("Manual (arrastar)"),
                subtitle: qsTr("Ordene arrastando os cards")
            },
            {
                icon: TaskIcons.calendar,
                title: qsTr("Por prazo"),
                subtitle: qsTr("Tarefas com prazo mais próximo primeiro")
            },
            {
                icon: TaskIcons.clock,
                title: qsTr("Por data de adição"),
                subtitle: qsTr("Tarefas mais antigas primeiro")
            },
            {
                icon: TaskIcons.flag,
                title: qsTr("Por prioridade"),
                subtitle: qsTr("Tarefas mais urgentes primeiro")
            }
        ]

        ItemDelegate {
            id: entry

            required property int index
            required property var modelData
            readonly property bool isCurrent: entries.current === index

            Layout.fillWidth: true
            implicitHeight: 64
            text: modelData.title
            Accessible.name: text
            Accessible.role: Accessible.RadioButton
            Accessible.checked: isCurrent
            onClicked: {
                entries.chosen(index);
            }

            contentItem: RowLayout {
                spacing: 16

                TaskIcon {
                    size: 22
                    path: entry.modelData.icon
                    color: Theme.textOnSurface
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2

                    Label {
                        text: entry.modelData.title
                        color: Theme.textOnSurface
                        font.bold: entry.isCurrent
                    }
                    Label {
                        Layout.fillWidth: true
                        text: entry.modelData.subtitle
                        elide: Text.ElideRight
                        font.pointSize: 10
                        color: Qt.rgba(Theme.textOnSurface.r, Theme.textOnSurface.g, Theme.textOnSurface.b, 0.65)
                    }
                }
                Item {
                    implicitWidth: 24
                    implicitHeight: 24

                    TaskIcon {
                        anchors.fill: parent
                        visible: entry.isCurrent
                        path: TaskIcons.check
                        color: Theme.primary
                    }
                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: 2
                        visible: !entry.isCurrent
                        radius: width / 2
                        color: "transparent"
                        border.width: 2
                        border.color: "#BDBDBD"
                    }
                }
            }
        }
    }
}
