import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// The small round "+" after an avatar stack: adds people to the list it follows.
Button {
    id: button
    property string tooltip: "Thêm"
    implicitWidth: 26
    implicitHeight: 26
    padding: 0
    Accessible.name: tooltip
    contentItem: Item {
        AppIcon { anchors.centerIn: parent; name: "plus"; size: 16; color: TaskColors.accent }
    }
    background: Rectangle {
        radius: 13
        color: button.hovered ? AppTheme.alpha(TaskColors.accent, 0.15) : AppTheme.alpha(TaskColors.accent, 0.08)
        border.width: 1
        border.color: AppTheme.alpha(TaskColors.accent, 0.5)
        FocusRing { anchors.fill: parent; anchors.margins: -2; radius: 15; shown: button.visualFocus }
    }
    AppToolTip { visible: button.hovered; text: button.tooltip }
}
