import QtQuick

// A single-colour icon of the task views, drawn from SVG path data laid out
// on a 24 × 24 grid (the paths live in TaskIcons). Painted on a canvas: many
// path shapes created at once (the drawer opening) crashed the scene graph of
// this engine version now and then.
Canvas {
    id: icon

    property string path
    property color color
    property real size: 24

    implicitWidth: size
    implicitHeight: size
    renderTarget: Canvas.Image
    onPathChanged: requestPaint()
    onColorChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    onPaint: {
        const context = getContext("2d");
        context.reset();
        context.scale(width / 24, height / 24);
        context.fillStyle = icon.color;
        context.path = icon.path;
        context.fill();
    }
}
