import QtQuick
import Kestrovane.Theme

// The ring a control draws around itself while it has the keyboard focus, 2 px in the brand colour.
// Named so that tests find it.
Rectangle {
    property bool shown: false

    objectName: "focusRing"
    visible: shown
    color: "transparent"
    border.width: 2
    border.color: AppTheme.brand
}
