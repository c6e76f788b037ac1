import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Chat

// A label with a switch at the right end (green when on).
Switch {
    id: control

    objectName: "pollSwitch"
    implicitHeight: 46
    leftPadding: 16
    rightPadding: 16
    Accessible.name: text

    indicator: Rectangle {
        x: control.width - width - control.rightPadding
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 24
        radius: 12
        color: control.checked ? PollColors.green : AppTheme.surfaceContainerHigh
        border.width: control.visualFocus ? 2 : 0
        border.color: AppTheme.brand
        Rectangle {
            x: control.checked ? parent.width - width - 3 : 3
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            radius: 9
            color: PollColors.onGreen
        }
    }
    contentItem: AppText {
        text: control.text
        role: AppTheme.bodyMedium
        verticalAlignment: Text.AlignVCenter
        rightPadding: 52
    }
}
