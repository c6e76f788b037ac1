import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// "Thêm task con" with a plus: compact text button in the section header, outlined in the empty state.
// The subtask editor comes with the task form; until it is installed the press asks the page for it.
Button {
    id: button
    property bool outlined: false
    objectName: "addSubtaskButton"
    text: "Thêm task con"
    implicitHeight: outlined ? 36 : 30
    leftPadding: 10
    rightPadding: 10
    topPadding: 0
    bottomPadding: 0
    contentItem: Row {
        spacing: 4
        AppIcon { name: "plus"; size: 16; color: TaskColors.accent; anchors.verticalCenter: parent.verticalCenter }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: AppTheme.scaled(13)
            font.weight: Font.DemiBold
            color: TaskColors.accent
            text: button.text
        }
    }
    background: Rectangle {
        radius: button.outlined ? 18 : 8
        color: button.down ? AppTheme.alpha(TaskColors.accent, 0.12)
                           : button.hovered ? AppTheme.alpha(TaskColors.accent, 0.06) : "transparent"
        border.width: button.outlined ? 1 : 0
        border.color: AppTheme.outlineVariant
        FocusRing { anchors.fill: parent; anchors.margins: -2; radius: parent.radius + 2; shown: button.visualFocus }
    }
}
