import QtQuick
import QtQuick.Window
import Kestrovane.Theme
import Kestrovane.Duty

// The event form of a new event, alone in a window (no router, so no way back).
Window {
    width: 1100
    height: 820
    visible: true
    color: AppTheme.pageBackground

    EventFormPage { anchors.fill: parent }
}
