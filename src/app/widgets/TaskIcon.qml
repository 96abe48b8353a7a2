import QtQuick
import QtQuick.Shapes

// A single-colour icon of the task views, drawn from SVG path data laid out
// on a 24 × 24 grid. The paths live in TaskIcons.
Shape {
    id: icon

    property string path
    property color color
    property real size: 24

    implicitWidth: size
    implicitHeight: size
    layer.enabled: true
    layer.samples: 4

    ShapePath {
        fillColor: icon.color
        strokeColor: "transparent"
        scale: Qt.size(icon.width / 24, icon.height / 24)

        PathSvg {
            path: icon.path
        }
    }
}
