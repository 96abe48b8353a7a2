pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmar

// Asks the user to confirm one list of changes the assistant proposed:
// a title with an icon, an introduction with the count, the entries in a
// scrolling list, "Cancelar" and the confirm button. Cancelling, Escape or
// a click outside close it without changing anything.
Popup {
    id: dialog

    // What AiChatScreenState::confirmationsForView gives for one confirmation.
    required property var confirmation
    // Set once the user chose, so closing does not count as cancelling.
    property bool answered: false

    signal confirmed
    signal cancelled

    readonly property var icons: ({
            create: "M22 5.18L10.59 16.6l-4.24-4.24 1.41-1.41 2.83 2.83 10-10L22 5.18zM12 20c-4.41 0-8-3.59-8-8s3.59-8 8-8c1.57 0 3.04.46 4.28 1.25l1.45-1.45C16.1 2.67 14.13 2 12 2 6.48 2 2 6.48 2 12s4.48 10 10 10c1.73 0 3.36-.44 4.78-1.22l-1.5-1.5c-1 .46-2.11.72-3.28.72zm7-5h-3v2h3v3h2v-3h3v-2h-3v-3h-2v3z",
            delete: "M6 19c0 1.1.9 2 2 2h8c1.1 0 2-.9 2-2V7H6v12zM19 4h-3.5l-1-1h-5l-1 1H5v2h14V4z",
            move: "M20 6h-8l-2-2H4c-1.1 0-1.99.9-1.99 2L2 18c0 1.1.9 2 2 2h16c1.1 0 2-.9 2-2V8c0-1.1-.9-2-2-2zm-6 12v-3h-4v-4h4V8l5 5-5 5z",
            edit: "M3 17.25V21h3.75L17.81 9.94l-3.75-3.75L3 17.25zM20.71 7.04c.39-.39.39-1.02 0-1.41l-2.34-2.34c-.39-.39-1.02-.39-1.41 0l-1.83 1.83 3.75 3.75 1.83-1.83z",
            subtasks: "M22 7h-9v2h9V7zm0 8h-9v2h9v-2zM5.54 11L2 7.46l1.41-1.41 2.12 2.12 4.24-4.24 1.41 1.41L5.54 11zm0 8L2 15.46l1.41-1.41 2.12 2.12 4.24-4.24 1.41 1.41L5.54 19z"
        })
    readonly property bool destructive: confirmation.kind === "delete"
    readonly property color accent: destructive ? "#EF5350" : Theme.primary

    function answer(confirm: bool) {
        answered = true;
        close();
        if (confirm)
            confirmed();
        else
            cancelled();
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(440, (parent ? parent.width : 440) - 48)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 20
    Overlay.modal: Scrim {}
    onClosed: {
        if (!answered) {
            answered = true;
            cancelled();
        }
    }

    background: Rectangle {
        radius: 16
        color: Theme.surface
    }

    ColumnLayout {
        width: dialog.availableWidth
        spacing: 12
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.confirmation.title

        RowLayout {
            spacing: 10

            AiChatIcon {
                size: 24
                color: dialog.accent
                path: dialog.icons[dialog.confirmation.kind] ?? ""
            }
            Label {
                Layout.fillWidth: true
                text: dialog.confirmation.title
                color: Theme.textOnSurface
                font.pixelSize: 18
                font.bold: true
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }

        Label {
            Layout.fillWidth: true
            text: dialog.confirmation.introduction
            color: Theme.textOnSurface
            opacity: 0.8
            font.pixelSize: 14
            wrapMode: Text.Wrap
            Accessible.name: text
        }

        ListView {
            id: entryList

            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, dialog.confirmation.maxListHeight)
            clip: true
            spacing: 10
            boundsBehavior: Flickable.StopAtBounds
            model: dialog.confirmation.entries
            ScrollBar.vertical: ScrollBar {}

            delegate: ColumnLayout {
                id: entry

                required property var modelData

                width: entryList.width
                spacing: 2

                Label {
                    Layout.fillWidth: true
                    text: entry.modelData.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.textOnSurface
                    font.pixelSize: 14
                    font.bold: true
                    Accessible.name: text + entry.modelData.suffix

                    // The target of a move follows the name in plain weight.
                    Label {
                        x: parent.contentWidth
                        visible: text !== ""
                        text: entry.modelData.suffix
                        textFormat: Text.PlainText
                        color: Theme.textOnSurface
                        font.pixelSize: 14
                        Accessible.ignored: true
                    }
                }
                Repeater {
                    model: entry.modelData.lines

                    Label {
                        required property string modelData

                        Layout.fillWidth: true
                        text: modelData
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Theme.textOnSurface
                        opacity: 0.75
                        font.pixelSize: 13
                        Accessible.name: text
                    }
                }
                Repeater {
                    model: entry.modelData.subtasks

                    RowLayout {
                        id: subtask

                        required property string modelData

                        Layout.leftMargin: 16
                        spacing: 8

                        Rectangle {
                            implicitWidth: 14
                            implicitHeight: 14
                            radius: 3
                            color: "transparent"
                            border.color: Theme.textOnSurface
                            opacity: 0.6
                        }
                        Label {
                            Layout.fillWidth: true
                            text: subtask.modelData
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: Theme.textOnSurface
                            font.pixelSize: 13
                            Accessible.name: text
                        }
                    }
                }
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8

            DialogButton {
                text: qsTr("Cancelar")
                onClicked: dialog.answer(false)
            }
            Button {
                id: confirmButton

                text: dialog.confirmation.confirmText
                highlighted: true
                Material.accent: dialog.accent
                Material.background: dialog.accent
                Accessible.name: text
                onClicked: dialog.answer(true)

                contentItem: Label {
                    text: confirmButton.text
                    font: confirmButton.font
                    color: "white"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    Accessible.ignored: true
                }
            }
        }
    }
}
