import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// A chat's action sheet: its avatar, name and kind, then "Ghim lên đầu"/"Bỏ ghim", "Tắt thông báo"/
// "Bật thông báo" (not for topic channels) and "Gắn tag" (notification channels only). A row closes the
// sheet with "pin", "mute" or "tag".
Column {
    id: content

    property AdaptiveSheet sheet
    property string name
    property string avatarUrl
    property string type
    property string kindLabel
    property bool pinned: false
    property bool muted: false
    property bool muteDisabled: false
    property bool canTag: false

    function choose(value) {
        if (sheet)
            sheet.closeWith(value)
    }

    objectName: "groupActionsSheet"
    topPadding: 8
    bottomPadding: 12

    Item {
        width: content.width
        height: 68
        GroupTileAvatar {
            id: avatar
            x: 20
            anchors.verticalCenter: parent.verticalCenter
            radius: 22
            imageUrl: content.avatarUrl
            displayName: content.name
            type: content.type
        }
        Column {
            anchors.left: avatar.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            EmojiText {
                objectName: "groupActionsTitle"
                width: parent.width
                role: AppTheme.titleMedium
                font.weight: Font.Bold
                wrapMode: Text.NoWrap
                maximumLineCount: 1
                plainText: content.name
            }
            AppText {
                objectName: "groupKindLabel"
                width: parent.width
                role: AppTheme.bodySmall
                color: AppTheme.textSecondary
                text: content.kindLabel
            }
        }
    }
    Rectangle { width: content.width; height: 1; color: AppTheme.divider }
    GroupActionRow {
        objectName: "pinAction"
        width: content.width
        icon: "pin"
        iconRotation: 45
        label: content.pinned ? "Bỏ ghim" : "Ghim lên đầu"
        onChosen: content.choose("pin")
    }
    GroupActionRow {
        objectName: "muteAction"
        visible: !content.muteDisabled
        width: content.width
        icon: content.muted ? "bell" : "bell-off"
        label: content.muted ? "Bật thông báo" : "Tắt thông báo"
        onChosen: content.choose("mute")
    }
    GroupActionRow {
        objectName: "tagAction"
        visible: content.canTag
        width: content.width
        icon: "tag"
        label: "Gắn tag"
        onChosen: content.choose("tag")
    }
}
