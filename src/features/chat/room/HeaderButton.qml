import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets

// A round icon button of the room's header, with its tooltip.
MouseArea {
    id: button

    property string icon
    property string tip

    width: 40
    height: 40
    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    hoverEnabled: true
    cursorShape: Qt.PointingHandCursor

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: button.containsMouse ? AppTheme.alpha(AppTheme.textPrimary, 0.06) : "transparent"
    }
    AppIcon {
        anchors.centerIn: parent
        name: button.icon
        size: 22
        color: AppTheme.textPrimary
    }
    ToolTip.visible: containsMouse && tip !== ""
    ToolTip.text: tip
    ToolTip.delay: 500
}
