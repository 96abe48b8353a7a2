import QtQuick
import Velmar

// A single-colour icon drawn from SVG path data laid out on a 24 × 24 grid,
// painted on a canvas like the task icons (path shapes crashed the scene
// graph of this engine version now and then).
TaskIcon {
    Accessible.ignored: true
}
