import QtQuick
import QtQuick.Shapes

// A 24 × 24 vector icon drawn from an SVG path, scaled to `size`.
Item {
    id: icon

    required property string path
    property color color: "white"
    property real size: 24

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Shape {
        width: 24
        height: 24
        anchors.centerIn: parent
        scale: icon.size / 24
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
}
