import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// A button of the poll views: filled green, outlined or plain text, with an optional icon, a focus
// ring and a small spinner while `busy`.
Button {
    id: control

    property string iconName: ""
    property bool iconAfter: false
    property bool filled: false
    property bool outlined: false
    property bool danger: false
    property bool busy: false
    readonly property color ink: filled ? PollColors.onGreen : danger ? AppTheme.danger : PollColors.green

    Accessible.name: text
    implicitHeight: 40
    leftPadding: 14
    rightPadding: 14
    opacity: enabled ? 1 : 0.4

    contentItem: Row {
        spacing: 6
        BusyIndicator {
            visible: control.busy
            running: control.busy
            width: 18
            height: 18
            anchors.verticalCenter: parent.verticalCenter
        }
        AppIcon {
            visible: control.iconName !== "" && !control.busy && !control.iconAfter
            name: control.iconName
            size: 18
            color: control.ink
            anchors.verticalCenter: parent.verticalCenter
        }
        AppText {
            visible: !control.busy
            text: control.text
            role: AppTheme.labelLarge
            font.weight: Font.DemiBold
            color: control.ink
            anchors.verticalCenter: parent.verticalCenter
        }
        AppIcon {
            visible: control.iconName !== "" && !control.busy && control.iconAfter
            name: control.iconName
            size: 18
            color: control.ink
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    background: Rectangle {
        radius: 10
        color: control.filled ? PollColors.green : control.down ? PollColors.tint : "transparent"
        border.width: control.visualFocus ? 2 : control.outlined ? 1 : 0
        border.color: control.visualFocus ? AppTheme.brand : PollColors.green
    }
}
