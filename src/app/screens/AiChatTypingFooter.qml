import QtQuick
import Velmar

// The message list's last row: the typing indicator while a reply is
// awaited, nothing otherwise. A file of its own because the list makes its
// footer outside the page's own context.
Item {
    id: footer

    property bool loading: false

    height: loading ? typing.implicitHeight + 12 : 0

    AiChatTypingIndicator {
        id: typing

        y: 12
        width: footer.width
        visible: footer.loading
    }
}
