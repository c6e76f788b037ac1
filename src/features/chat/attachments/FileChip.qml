import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// One pending file: its icon, its name cut to one line and a remove button.
Rectangle {
    id: chip

    property string name
    property string icon: "paperclip"

    signal removeRequested()

    implicitWidth: Math.min(260, row.implicitWidth + 16)
    implicitHeight: 32
    radius: 16
    color: AppTheme.surfaceContainerHigh
    border.width: 1
    border.color: AppTheme.outlineVariant

    Row {
        id: row
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        AppIcon { name: chip.icon; size: 16; color: ChatColors.accent; anchors.verticalCenter: parent.verticalCenter }
        Text {
            width: Math.min(implicitWidth, 180)
            anchors.verticalCenter: parent.verticalCenter
            text: chip.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.bodySmall.size
            color: AppTheme.textPrimary
        }
        MouseArea {
            objectName: "removeFile"
            width: 20
            height: 20
            anchors.verticalCenter: parent.verticalCenter
            cursorShape: Qt.PointingHandCursor
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: "Bỏ tệp " + chip.name
            Keys.onReturnPressed: chip.removeRequested()
            Keys.onSpacePressed: chip.removeRequested()
            onClicked: chip.removeRequested()
            AppIcon { anchors.centerIn: parent; name: "close"; size: 14; color: AppTheme.textSecondary }
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "transparent"
                border.width: parent.activeFocus ? AppTheme.focusBorderWidth : 0
                border.color: AppTheme.brand
            }
        }
    }
}
