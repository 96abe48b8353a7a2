pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmar

// The chat with the task assistant: the conversation with its bubbles,
// notices and typing indicator, the input row with dictation and send, and
// one confirmation dialog per list of changes the assistant proposes. The
// logic lives in AiChatScreenState.
Page {
    id: page

    // Sent as the first message once the saved conversation is shown.
    property string initialMessage
    // Open confirmation dialogs by confirmation id.
    property var dialogs: ({})

    function dropInputFocus() {
        messageList.forceActiveFocus();
    }

    // Opens a dialog for every new confirmation and closes those the state
    // no longer holds.
    function syncDialogs() {
        const open = {};
        for (const confirmation of chatState.confirmations) {
            open[confirmation.id] = true;
            if (page.dialogs[confirmation.id])
                continue;
            const dialog = confirmDialog.createObject(page, {
                confirmation: confirmation
            });
            page.dialogs[confirmation.id] = dialog;
            dialog.open();
        }
        for (const id in page.dialogs) {
            if (open[id])
                continue;
            const dialog = page.dialogs[id];
            delete page.dialogs[id];
            if (!dialog.answered) {
                dialog.answered = true;
                dialog.close();
            }
        }
    }

    Accessible.name: qsTr("Assistente IA")
    background: Rectangle {
        color: Theme.background
    }

    AiChatScreenState {
        id: chatState

        onConfirmationsChanged: page.syncDialogs()
        onScrollToBottomRequested: scrollTimer.restart()
        onInputChanged: {
            if (input.text !== chatState.input) {
                input.text = chatState.input;
                input.cursorPosition = input.length;
            }
        }
    }

    Component.onCompleted: chatState.open(page.initialMessage)

    // Scrolls once the new rows are laid out.
    Timer {
        id: scrollTimer

        interval: 0
        onTriggered: page.scrollToBottom()
    }

    function scrollToBottom() {
        const bottom = Math.max(messageList.originY, messageList.originY + messageList.contentHeight - messageList.height);
        scrollAnimation.stop();
        scrollAnimation.to = bottom;
        scrollAnimation.start();
    }

    Component {
        id: confirmDialog

        AiChatConfirmDialog {
            id: dialog

            onConfirmed: chatState.confirm(dialog.confirmation.id)
            onCancelled: chatState.cancel(dialog.confirmation.id)
            onClosed: destroy()
        }
    }

    header: ToolBar {
        Material.background: Theme.topBar
        Material.foreground: Theme.text

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 4
            spacing: 8

            ToolButton {
                Accessible.name: qsTr("Voltar")
                ToolTip.text: qsTr("Voltar")
                ToolTip.visible: hovered
                onClicked: Navigator.pop()

                contentItem: Item {
                    implicitWidth: 24
                    implicitHeight: 24

                    AiChatIcon {
                        anchors.centerIn: parent
                        color: Theme.text
                        path: "M20 11H7.83l5.59-5.59L12 4l-8 8 8 8 1.41-1.41L7.83 13H20v-2z"
                    }
                }
            }
            AiChatAvatar {
                size: 36
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0

                Label {
                    Layout.fillWidth: true
                    text: qsTr("Assistente IA")
                    color: Theme.text
                    font.pixelSize: 16
                    font.bold: true
                }
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Velmar AI")
                    color: Theme.text
                    opacity: 0.7
                    font.pixelSize: 12
                }
            }
            ToolButton {
                Accessible.name: qsTr("Limpar conversa")
                ToolTip.text: qsTr("Limpar conversa")
                ToolTip.visible: hovered
                onClicked: chatState.clearConversation()

                contentItem: Item {
                    implicitWidth: 24
                    implicitHeight: 24

                    AiChatIcon {
                        anchors.centerIn: parent
                        color: Theme.text
                        path: "M15 16h4v2h-4zm0-8h7v2h-7zm0 4h6v2h-6zM3 18c0 1.1.9 2 2 2h6c1.1 0 2-.9 2-2V8H3v10zM14 5h-3l-1-1H6L5 5H2v2h12z"
                    }
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ListView {
            id: messageList

            objectName: "messageList"

            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 12
            topMargin: 16
            bottomMargin: 16
            leftMargin: 16
            rightMargin: 16
            activeFocusOnTab: false
            model: chatState.messages
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Mensagens")
            ScrollBar.vertical: ScrollBar {}

            NumberAnimation {
                id: scrollAnimation

                target: messageList
                property: "contentY"
                duration: 300
                easing.type: Easing.OutCubic
            }

            // A tap beside the bubbles (on empty space, a notice or the
            // typing indicator) takes the focus away from the input.
            TapHandler {
                onTapped: eventPoint => {
                    const inList = messageList.mapFromItem(null, eventPoint.scenePosition);
                    const row = messageList.itemAt(inList.x + messageList.contentX, inList.y + messageList.contentY);
                    if (!row || !row.bubbleContains(row.mapFromItem(null, eventPoint.scenePosition)))
                        page.dropInputFocus();
                }
            }

            // A bubble or a notice card; only the one for the row's role is
            // shown.
            delegate: Item {
                id: row

                required property string role
                required property string text
                required property bool isError
                readonly property bool notice: role === "system"

                function bubbleContains(point: point): bool {
                    return !row.notice && bubble.bubbleContains(bubble.mapFromItem(row, point.x, point.y));
                }

                width: messageList.width - messageList.leftMargin - messageList.rightMargin
                implicitHeight: notice ? noticeCard.implicitHeight : bubble.implicitHeight

                AiChatBubble {
                    id: bubble

                    width: parent.width
                    visible: !row.notice
                    role: row.role
                    text: row.text
                    isError: row.isError
                }
                AiChatNoticeCard {
                    id: noticeCard

                    width: parent.width
                    visible: row.notice
                    text: row.text
                }
            }

            footer: Qt.createComponent("AiChatTypingFooter.qml")

            Binding {
                target: messageList.footerItem
                property: "loading"
                value: chatState.loading
                when: messageList.footerItem !== null
            }
            Binding {
                target: messageList.footerItem
                property: "width"
                value: messageList.width - messageList.leftMargin - messageList.rightMargin
                when: messageList.footerItem !== null
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: inputRow.implicitHeight + 20
            color: Theme.surface

            RowLayout {
                id: inputRow

                anchors.fill: parent
                anchors.margins: 10
                spacing: 8

                ScrollView {
                    id: inputScroll

                    Layout.fillWidth: true
                    // One to four lines.
                    Layout.maximumHeight: input.topPadding + input.bottomPadding + 4 * fontMetrics.lineSpacing
                    Layout.preferredHeight: input.implicitHeight

                    FontMetrics {
                        id: fontMetrics

                        font: input.font
                    }

                    TextArea {
                        id: input

                        objectName: "aiChatInput"
                        placeholderText: qsTr("Pergunte algo…")
                        wrapMode: TextEdit.Wrap
                        color: Theme.textOnSurface
                        font.pixelSize: 15
                        focus: true
                        Accessible.name: qsTr("Pergunte algo…")
                        onTextChanged: chatState.input = text

                        // Enter sends; Alt+Enter starts a new line at the caret.
                        Keys.onPressed: event => {
                            if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
                                return;
                            event.accepted = true;
                            if (event.modifiers & Qt.AltModifier) {
                                const at = input.selectionStart;
                                input.remove(input.selectionStart, input.selectionEnd);
                                input.insert(at, "\n");
                                input.cursorPosition = at + 1;
                            } else {
                                chatState.send();
                            }
                        }
                    }
                }

                RoundButton {
                    Layout.preferredWidth: 48
                    Layout.preferredHeight: 48
                    Accessible.name: qsTr("Falar com IA")
                    ToolTip.text: qsTr("Falar com IA")
                    ToolTip.visible: hovered
                    Material.background: Theme.dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.06)
                    onClicked: chatState.dictate()

                    contentItem: Item {
                        AiChatIcon {
                            anchors.centerIn: parent
                            color: Theme.primary
                            path: "M12 14c1.66 0 2.99-1.34 2.99-3L15 5c0-1.66-1.34-3-3-3S9 3.34 9 5v6c0 1.66 1.34 3 3 3zm5.3-3c0 3-2.54 5.1-5.3 5.1S6.7 14 6.7 11H5c0 3.41 2.72 6.23 6 6.72V21h2v-3.28c3.28-.48 6-3.3 6-6.72h-1.7z"
                        }
                    }
                }

                RoundButton {
                    Layout.preferredWidth: 48
                    Layout.preferredHeight: 48
                    enabled: !chatState.loading
                    Accessible.name: qsTr("Enviar")
                    ToolTip.text: qsTr("Enviar")
                    ToolTip.visible: hovered
                    Material.background: Theme.primary
                    onClicked: chatState.send()

                    contentItem: Item {
                        AiChatIcon {
                            anchors.centerIn: parent
                            visible: !chatState.loading
                            color: "white"
                            path: "M2.01 21L23 12 2.01 3 2 10l15 2-15 2z"
                        }
                        BusyIndicator {
                            anchors.centerIn: parent
                            width: 24
                            height: 24
                            running: chatState.loading
                            visible: running
                            Material.accent: "white"
                            Accessible.name: qsTr("Enviando")
                        }
                    }
                }
            }
        }
    }
}
