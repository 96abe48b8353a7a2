import QtQuick
import Velmar

// A 24 × 24 vector icon drawn from an SVG path, scaled to `size`. Painted
// on a canvas like the task icons: many path shapes at once (a long
// conversation) could crash the scene graph of this engine version.
TaskIcon {
    required path
    color: "white"
    Accessible.ignored: true
}
