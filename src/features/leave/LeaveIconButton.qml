import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets

// A round icon button of the leave screens, named by its tooltip; reached with Tab and ringed while
// it has the keyboard focus. A click does not take the focus, so that keys still reach the frame (Esc
// leads back) after the page it sat on is gone.
AbstractButton {
    id: button

    property string iconName
    property string tooltip
    property color tint: AppTheme.textPrimary
    property real size: 32

    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    Accessible.name: tooltip
    implicitWidth: size
    implicitHeight: size

    contentItem: AppIcon {
        name: button.iconName
        size: button.size * 0.6
        color: button.tint
    }
    background: Rectangle {
        radius: width / 2
        color: button.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.06) : "transparent"
        border.width: button.visualFocus ? 2 : 0
        border.color: AppTheme.brand
    }
    AppToolTip {
        visible: button.hovered && button.tooltip !== ""
        text: button.tooltip
    }
}
