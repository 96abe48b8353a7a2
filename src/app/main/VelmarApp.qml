pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmar

// The root window: one navigation stack, the colour theme and the typeface.
ApplicationWindow {
    id: root

    x: 10
    y: 10
    width: 1280
    height: 720
    visible: false
    title: qsTr("Velmar")
    color: Theme.background
    font.family: Theme.fontFamily
    // Material writes button texts in capitals; ours are written as meant.
    font.capitalization: Font.MixedCase

    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.secondary
    Material.background: Theme.background
    Material.foreground: Theme.text

    StackView {
        id: stack

        objectName: "navigationStack"
        anchors.fill: parent
        initialItem: splashComponent
        onDepthChanged: Navigator.setDepth(depth)

        replaceEnter: Transition {
            NumberAnimation {
                property: "opacity"
                from: 0
                to: 1
                duration: 300
                easing.type: Easing.OutCubic
            }
        }
        replaceExit: Transition {
            PauseAnimation {
                duration: 300
            }
        }
    }

    Component {
        id: splashComponent

        SplashScreen {}
    }

    SnackBar {}

    // Back (Alt+Left, or a keyboard's Back key) leaves the top page with no
    // result, unless the page uses it itself (the home screen ends a
    // selection with it).
    Shortcut {
        sequences: ["Alt+Left", "Back"]
        onActivated: {
            const home = stack.currentItem as HomeScreen;
            if (home && home.handleBack())
                return;
            Navigator.pop();
        }
    }

    Connections {
        target: Navigator

        function onPushRequested(page: url, properties: var) {
            stack.push(page, properties);
        }
        function onReplaceRequested(page: url, properties: var) {
            stack.replace(page, properties);
        }
        function onPopRequested(result: var) {
            if (stack.depth <= 1)
                return;
            stack.pop();
            Navigator.pagePopped(result);
        }
        // The dialog is a Popup that declares `property var result`, or a
        // Dialog, whose own result is Dialog.Accepted or Dialog.Rejected. The
        // value it holds when it closes goes back to the caller.
        function onDialogRequested(dialog: url, properties: var) {
            const requestId = properties.navigatorRequestId;
            const dialogProperties = Object.assign({}, properties);
            delete dialogProperties.navigatorRequestId;
            const component = Qt.createComponent(dialog);
            const popup = component.status === Component.Ready ? component.createObject(root.contentItem, dialogProperties) : null;
            if (!popup) {
                console.warn("Navigator: cannot open " + dialog + ": " + component.errorString());
                Navigator.closeDialog(requestId, undefined);
                return;
            }
            popup.closed.connect(() => {
                Navigator.closeDialog(requestId, popup.result);
                popup.destroy();
            });
            popup.open();
        }
    }
}
