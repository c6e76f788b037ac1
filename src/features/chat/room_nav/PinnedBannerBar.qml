import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// The newest loaded pinned message above the list: the pin, its preview and "<n> ghim". A tap on the
// banner brings the message into view; the chip reports `listRequested`.
Rectangle {
    id: banner

    required property PinnedBanner pinned
    signal messageRequested(string messageId)
    signal listRequested()

    objectName: "pinnedBanner"
    implicitHeight: row.implicitHeight + 16
    color: AppTheme.alpha(ChatColors.accent, AppTheme.dark ? 0.12 : 0.07)
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: "Tin nhắn đã ghim: " + pinned.preview
    Keys.onReturnPressed: banner.messageRequested(banner.pinned.messageId)
    Keys.onSpacePressed: banner.messageRequested(banner.pinned.messageId)
    border.width: activeFocus ? AppTheme.focusBorderWidth : 0
    border.color: AppTheme.brand

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 0.5
        color: AppTheme.alpha(ChatColors.accent, 0.22)
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: banner.messageRequested(banner.pinned.messageId)
    }

    Row {
        id: row
        x: 12
        y: 8
        width: parent.width - 24
        spacing: 8
        AppIcon { id: pin; name: "pin"; size: 16; color: ChatColors.danger; anchors.verticalCenter: parent.verticalCenter }
        Text {
            objectName: "pinnedPreview"
            width: row.width - pin.width - chip.width - 16
            anchors.verticalCenter: parent.verticalCenter
            text: banner.pinned.preview
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(13)
            font.weight: Font.Medium
            color: AppTheme.textPrimary
        }
        AbstractButton {
            id: chip
            objectName: "pinnedCount"
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: chipText.implicitWidth + 16
            implicitHeight: chipText.implicitHeight + 8
            text: banner.pinned.chipText
            Accessible.name: banner.pinned.chipText
            onClicked: banner.listRequested()
            background: Rectangle {
                radius: 12
                color: AppTheme.alpha(ChatColors.accent, 0.15)
                border.width: chip.activeFocus ? AppTheme.focusBorderWidth : 0
                border.color: AppTheme.brand
            }
            Text {
                id: chipText
                anchors.centerIn: parent
                text: banner.pinned.chipText
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.labelMedium.size
                font.weight: Font.DemiBold
                color: ChatColors.accent
            }
        }
    }
}
