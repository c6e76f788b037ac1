import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets

// The round button back to the newest message: shown beyond 320 px from it, scaled down and gone
// otherwise. Hidden once faded out: a transparent button would still take the pointer (and its hover)
// from the rows under it.
AbstractButton {
    id: button

    property bool shown: false

    objectName: "jumpToLatest"
    width: 40
    height: 40
    enabled: shown
    visible: opacity > 0
    opacity: shown ? 1 : 0
    scale: shown ? 1 : 0.6
    activeFocusOnTab: shown
    Accessible.name: "Xuống tin nhắn mới nhất"
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Behavior on opacity { NumberAnimation { duration: 160 } }
    Behavior on scale { NumberAnimation { duration: 180; easing.type: Easing.OutBack } }

    background: Item {
        Rectangle {
            y: 2
            width: button.width
            height: button.height
            radius: width / 2
            color: AppTokens.elevationShadow
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: AppTheme.surfaceContainerHigh
            border.width: button.activeFocus ? AppTheme.focusBorderWidth : 0
            border.color: AppTheme.brand
        }
    }
    contentItem: AppIcon {
        name: "chevron-down"
        size: 26
        color: AppTheme.textPrimary
    }
}
