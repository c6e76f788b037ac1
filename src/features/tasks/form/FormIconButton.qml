import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// A round icon button of the task form's own header.
Rectangle {
    id: button

    property string icon
    property string tooltip
    signal clicked()

    implicitWidth: 40
    implicitHeight: 40
    radius: 20
    color: hover.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.07) : "transparent"

    HoverHandler { id: hover }
    AppIcon {
        anchors.centerIn: parent
        name: button.icon
        size: 22
        color: AppTheme.textPrimary
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
    FocusableArea {
        anchors.fill: parent
        name: button.tooltip
        radius: 20
        onActivated: button.clicked()
    }
    AppToolTip {
        visible: hover.hovered
        text: button.tooltip
    }
}
