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

    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.secondary
    Material.background: Theme.background
    Material.foreground: Theme.text

    StackView {
        id: stack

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
        function onDialogRequested(dialog: url, properties: var) {
            const component = Qt.createComponent(dialog);
            if (component.status !== Component.Ready) {
                console.warn("Navigator: cannot open " + dialog + ": " + component.errorString());
                Navigator.closeDialog(properties.navigatorRequestId, undefined);
                return;
            }
            const popup = component.createObject(root.contentItem, properties);
            popup.closed.connect(() => {
                Navigator.closeDialog(properties.navigatorRequestId, popup.result);
                popup.destroy();
            });
            popup.open();
        }
    }
}
