import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets

// A round icon button with a tooltip: the task menu's button and the description's copy button.
Button {
    id: button
    property string iconName
    property color iconColor: AppTheme.textSecondary
    property string tooltip
    implicitWidth: 34
    implicitHeight: 34
    padding: 0
    Accessible.name: tooltip
    contentItem: Item {
        AppIcon { anchors.centerIn: parent; name: button.iconName; size: 18; color: button.iconColor }
    }
    background: Rectangle {
        radius: width / 2
        color: button.down ? AppTheme.alpha(AppTheme.textPrimary, 0.12)
                           : button.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.06) : "transparent"
        FocusRing { anchors.fill: parent; anchors.margins: -2; radius: width / 2; shown: button.visualFocus }
    }
    AppToolTip { visible: button.hovered && button.tooltip !== ""; text: button.tooltip }
}
