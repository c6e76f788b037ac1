import QtQuick
import Kestrovane.Widgets
import Kestrovane.Media

// A round previous/next arrow over the centre view; dimmed and inert when disabled.
Rectangle {
    id: arrow

    property string icon
    signal clicked()

    width: 40
    height: 40
    radius: 20
    color: MediaColors.veil
    opacity: enabled ? 1 : 0.35

    AppIcon { anchors.centerIn: parent; name: arrow.icon; size: 22; color: MediaColors.ink }
    MouseArea { anchors.fill: parent; enabled: arrow.enabled; onClicked: arrow.clicked() }
}
