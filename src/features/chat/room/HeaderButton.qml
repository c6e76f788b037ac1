import QtQuick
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
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: tip
    Keys.onReturnPressed: button.clicked(null)
    Keys.onSpacePressed: button.clicked(null)

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: button.containsMouse ? AppTheme.alpha(AppTheme.textPrimary, 0.06) : "transparent"
        border.width: button.activeFocus ? AppTheme.focusBorderWidth : 0
        border.color: AppTheme.brand
    }
    AppIcon {
        anchors.centerIn: parent
        name: button.icon
        size: 22
        color: AppTheme.textPrimary
    }
    AppToolTip {
        visible: button.containsMouse && button.tip !== ""
        text: button.tip
    }
}
