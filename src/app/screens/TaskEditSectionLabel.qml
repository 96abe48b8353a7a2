import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmar

// A heading of the task editor's form.
Label {
    Layout.topMargin: 12
    color: Theme.primary
    font.pixelSize: 14
    font.weight: Font.DemiBold
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
