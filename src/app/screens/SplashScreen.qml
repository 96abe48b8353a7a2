import QtQuick
import QtQuick.Controls
import Velmar

// The first screen: the logo, the name and the subtitle fade and grow in,
// then the splash hands over to sign-in or to the task list.
Page {
    id: page

    readonly property real logoSide: Math.max(120, Math.min(220, Math.min(width, height) * 0.42))

    Accessible.name: qsTr("Velmar")
    background: Rectangle {
        color: "#042B15"
    }

    SplashScreenState {
        id: splashState
    }

    Column {
        id: group

        anchors.centerIn: parent
        opacity: 0
        scale: 0.78

        RoundedImage {
            id: logo

            // The shadow is drawn around the picture, so the item is larger
            // than the logo itself by the blur on each side.
            readonly property real blur: page.logoSide * 0.08

            anchors.horizontalCenter: parent.horizontalCenter
            width: page.logoSide + 2 * blur
            height: page.logoSide + 2 * blur
            source: "qrc:/assets/logo.png"
            radius: page.logoSide * 0.22
            shadowBlur: blur
            shadowOffsetY: page.logoSide * 0.04
            shadowColor: "#73000000"
            Accessible.role: Accessible.Graphic
            Accessible.name: qsTr("Logotipo do Velmar")
        }

        Item {
            width: 1
            // 28 px below the logo itself; the shadow margin already counts.
            height: Math.max(0, 28 - logo.blur)
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Velmar")
            color: "#F5EFD6"
            font.family: Theme.fontFamily
            font.pixelSize: 34
            font.bold: true
            font.letterSpacing: 1.2
        }

        Item {
            width: 1
            height: 6
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Gerenciador de tarefas")
            color: "#B99954"
            font.family: Theme.fontFamily
            font.pixelSize: 13
            font.letterSpacing: 0.8
        }
    }

    ParallelAnimation {
        id: intro

        running: true
        onFinished: splashState.animationFinished()

        NumberAnimation {
            target: group
            property: "opacity"
            from: 0
            to: 1
            duration: 1100
            // An ease-in curve: slow start, full speed at the end.
            easing.type: Easing.BezierSpline
            easing.bezierCurve: [0.42, 0, 1, 1, 1, 1]
        }
        NumberAnimation {
            target: group
            property: "scale"
            from: 0.78
            to: 1.0
            duration: 1100
            // Overshoots slightly before settling.
            easing.type: Easing.OutBack
        }
    }

    Component.onDestruction: intro.stop()
}
