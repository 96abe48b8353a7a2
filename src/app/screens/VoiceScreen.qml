pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Shapes
import Velmar

// Dictation: records at once, and the large button stops, transcribes and
// closes with the text. The look follows the state: a pulsing red stop button
// with expanding rings while recording, a grey button with a progress ring
// while transcribing, a green microphone otherwise.
Page {
    id: page

    readonly property bool recording: voiceState.phase === VoiceScreenState.Recording
    readonly property bool transcribing: voiceState.phase === VoiceScreenState.Transcribing
    readonly property color glowColor: recording ? Qt.rgba(0xF4 / 255, 0x43 / 255, 0x36 / 255, 0.5) : page.withAlpha(Theme.primary, 0.3)
    // Scales the button between 1.0 and 1.12 while recording.
    property real pulse: 1.0
    // Runs from 0 to 1 again and again while recording; drives the rings.
    property real wave: 0.0

    function withAlpha(base: color, alpha: real): color {
        return Qt.rgba(base.r, base.g, base.b, alpha);
    }

    Accessible.name: qsTr("Falar com IA")
    background: Rectangle {
        color: "#0C1E14"
    }

    VoiceScreenState {
        id: voiceState
    }

    Component.onCompleted: voiceState.start()
    Component.onDestruction: {
        pulseAnimation.stop();
        waveAnimation.stop();
    }

    SequentialAnimation {
        id: pulseAnimation

        running: true
        loops: Animation.Infinite

        NumberAnimation {
            target: page
            property: "pulse"
            from: 1.0
            to: 1.12
            duration: 900
            easing.type: Easing.BezierSpline
            easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
        }
        NumberAnimation {
            target: page
            property: "pulse"
            from: 1.12
            to: 1.0
            duration: 900
            easing.type: Easing.BezierSpline
            easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
        }
    }

    NumberAnimation {
        id: waveAnimation

        target: page
        property: "wave"
        from: 0
        to: 1
        duration: 1200
        loops: Animation.Infinite
        running: page.recording
    }

    component SvgIcon: Shape {
        id: icon

        required property string path
        property color color: "white"

        width: 24
        height: 24
        // Smooth edges.
        layer.enabled: true
        layer.samples: 4

        ShapePath {
            strokeWidth: -1
            fillColor: icon.color
            PathSvg {
                path: icon.path
            }
        }
    }

    component Disc: Shape {
        id: disc

        required property real radius
        property alias fill: path.fillGradient

        width: 2 * radius
        height: 2 * radius
        layer.enabled: true
        layer.samples: 4

        ShapePath {
            id: path

            strokeWidth: -1
            startX: 0
            startY: disc.radius
            PathArc {
                x: 2 * disc.radius
                y: disc.radius
                radiusX: disc.radius
                radiusY: disc.radius
            }
            PathArc {
                x: 0
                y: disc.radius
                radiusX: disc.radius
                radiusY: disc.radius
            }
        }
    }

    ToolButton {
        id: closeButton

        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 12
        Accessible.name: qsTr("Fechar")
        ToolTip.text: qsTr("Fechar")
        ToolTip.visible: hovered
        onClicked: voiceState.closeTapped()

        contentItem: Item {
            implicitWidth: 24
            implicitHeight: 24

            SvgIcon {
                anchors.centerIn: parent
                color: "#DDFFFFFF"
                path: "M19 6.41L17.59 5 12 10.59 6.41 5 5 6.41 10.59 12 5 17.59 6.41 19 12 13.41 17.59 19 19 17.59 13.41 12z"
            }
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: 32

        Item {
            id: buttonArea

            anchors.horizontalCenter: parent.horizontalCenter
            width: 240
            height: 240

            // Four rings grow from the button's edge and fade as they grow.
            Repeater {
                model: page.recording ? 4 : 0

                Rectangle {
                    required property int index
                    readonly property real phase: (index * 0.25 + page.wave) % 1

                    anchors.centerIn: parent
                    width: 2 * (70 + 80 * phase)
                    height: width
                    radius: width / 2
                    color: "transparent"
                    border.width: 2
                    border.color: page.withAlpha(Theme.primary, 0.15 * (1 - phase))
                }
            }

            // The glow: the glow colour fading out to nothing around the button.
            Disc {
                anchors.centerIn: parent
                radius: 100
                scale: bigButton.scale
                fill: RadialGradient {
                    centerX: 100
                    centerY: 100
                    centerRadius: 100
                    focalX: 100
                    focalY: 100
                    GradientStop {
                        position: 0.6
                        color: page.glowColor
                    }
                    GradientStop {
                        position: 1.0
                        color: page.withAlpha(page.glowColor, 0)
                    }
                }
            }

            AbstractButton {
                id: bigButton

                anchors.centerIn: parent
                width: 140
                height: 140
                scale: page.recording ? page.pulse : 1.0
                enabled: !page.transcribing
                Accessible.name: page.recording ? qsTr("Parar gravação") : page.transcribing ? qsTr("Transcrevendo") : qsTr("Microfone")
                onClicked: voiceState.buttonTapped()

                background: Disc {
                    radius: 70
                    fill: RadialGradient {
                        centerX: 70
                        centerY: 70
                        centerRadius: 70
                        focalX: 70
                        focalY: 70
                        GradientStop {
                            position: 0
                            color: page.recording ? "#EF5350" : page.transcribing ? "#757575" : Theme.primary
                        }
                        GradientStop {
                            position: 1
                            color: page.recording ? "#D32F2F" : page.transcribing ? "#424242" : "#0C5E33"
                        }
                    }
                }

                contentItem: Item {
                    SvgIcon {
                        anchors.centerIn: parent
                        visible: !page.transcribing
                        scale: 56 / 24
                        path: page.recording ? "M8 6h8c1.1 0 2 .9 2 2v8c0 1.1-.9 2-2 2H8c-1.1 0-2-.9-2-2V8c0-1.1.9-2 2-2z" : "M12 14c1.66 0 2.99-1.34 2.99-3L15 5c0-1.66-1.34-3-3-3S9 3.34 9 5v6c0 1.66 1.34 3 3 3zm5.3-3c0 3-2.54 5.1-5.3 5.1S6.7 14 6.7 11H5c0 3.41 2.72 6.23 6 6.72V21h2v-3.28c3.28-.48 6-3.3 6-6.72h-1.7z"
                    }

                    BusyIndicator {
                        anchors.centerIn: parent
                        width: 56
                        height: 56
                        running: page.transcribing
                        visible: running
                        Material.accent: "white"
                        Accessible.name: qsTr("Transcrevendo")
                    }
                }
            }
        }

        // The status line cross-fades: the old text fades out while the new one fades in.
        Item {
            id: status

            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(page.width - 48, 480)
            height: Math.max(currentStatus.implicitHeight, previousStatus.implicitHeight)

            property string lastText

            component StatusText: Text {
                width: parent ? parent.width : 0
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                color: "#E6FFFFFF"
                font.family: Theme.fontFamily
                font.pixelSize: 16
            }

            StatusText {
                id: previousStatus

                opacity: 0
                Accessible.ignored: true
            }
            StatusText {
                id: currentStatus

                text: voiceState.statusText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                onTextChanged: {
                    previousStatus.text = status.lastText;
                    status.lastText = text;
                    crossFade.restart();
                }
            }

            ParallelAnimation {
                id: crossFade

                NumberAnimation {
                    target: previousStatus
                    property: "opacity"
                    from: 1
                    to: 0
                    duration: 300
                }
                NumberAnimation {
                    target: currentStatus
                    property: "opacity"
                    from: 0
                    to: 1
                    duration: 300
                }
            }
        }
    }
}
