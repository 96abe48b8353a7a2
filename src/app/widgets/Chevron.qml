import QtQuick
import QtQuick.Shapes
import Velmar

// A thin arrow head pointing right; rotate it for the other directions.
Shape {
    id: chevron

    property color color: Theme.textOnSurface

    implicitWidth: 24
    implicitHeight: 24
    // The default renderer draws without smoothing; multisampling gives
    // clean diagonal strokes.
    layer.enabled: true
    layer.samples: 4

    ShapePath {
        strokeColor: chevron.color
        strokeWidth: 2
        fillColor: "transparent"
        capStyle: ShapePath.RoundCap
        joinStyle: ShapePath.RoundJoin
        startX: chevron.width * 0.4
        startY: chevron.height * 0.27

        PathLine {
            x: chevron.width * 0.64
            y: chevron.height * 0.5
        }
        PathLine {
            x: chevron.width * 0.4
            y: chevron.height * 0.73
        }
    }
}
