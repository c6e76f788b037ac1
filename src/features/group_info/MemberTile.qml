import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets

// One member of the members card: avatar, name, the subtitle (with the mute badge for those who manage
// members) and the buttons the viewer's rights allow. The viewer's own row does not react to taps.
AbstractButton {
    id: tile

    required property string userId
    required property string name
    required property string avatarUrl
    required property string subtitle
    required property bool isCreator
    required property bool isSelf
    required property bool muted
    required property bool showsMuteBadge
    required property bool mayMute
    required property bool mayMessage
    required property bool mayRemove
    property bool messaging: false

    signal openCard()
    signal message()
    signal remove()
    signal switchMute()

    objectName: "memberTile"
    implicitHeight: 64
    enabled: true
    focusPolicy: isSelf ? Qt.NoFocus : Qt.StrongFocus
    Accessible.name: name
    onClicked: if (!tile.isSelf) tile.openCard()

    background: Rectangle {
        color: tile.hovered && !tile.isSelf ? AppTheme.alpha(AppTheme.textPrimary, 0.04) : "transparent"
        border.width: tile.visualFocus ? 2 : 0
        border.color: AppTheme.brand
    }
    Item {
        anchors.fill: parent
        UserAvatar {
            id: avatar
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            radius: 20
            imageUrl: tile.avatarUrl
            displayName: tile.name
            tapAction: tile.isSelf ? null : function() { tile.openCard() }
        }
        Column {
            anchors.left: avatar.right
            anchors.leftMargin: 12
            anchors.right: buttons.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            AppText {
                width: parent.width
                role: AppTheme.bodyLarge
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                text: tile.name
            }
            Row {
                width: parent.width
                clip: true
                spacing: 0
                AppText {
                    objectName: "memberSubtitle"
                    role: AppTheme.bodySmall
                    color: tile.isCreator ? AppTheme.brand : AppTheme.textSecondary
                    text: tile.subtitle
                }
                Row {
                    objectName: "memberMuteBadge"
                    visible: tile.showsMuteBadge && tile.muted
                    spacing: 3
                    AppText { role: AppTheme.bodySmall; color: AppTokens.warning; text: " ·" }
                    AppIcon { name: "bell-off"; size: 13; color: AppTokens.warning; anchors.verticalCenter: parent.verticalCenter }
                    AppText { role: AppTheme.bodySmall; color: AppTokens.warning; elide: Text.ElideRight; text: "Đã tắt thông báo" }
                }
            }
        }
        Row {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            TileButton {
                objectName: "memberMuteToggle"
                visible: tile.mayMute
                glyph: tile.muted ? "bell-off" : "bell"
                tint: tile.muted ? AppTokens.warning : AppTheme.textSecondary
                tip: tile.muted ? "Bật lại thông báo cho người này" : "Tắt thông báo cho người này"
                onClicked: tile.switchMute()
            }
            TileButton {
                objectName: "memberMessage"
                visible: tile.mayMessage
                enabled: !tile.messaging
                glyph: "chat"
                tint: AppTheme.brand
                tip: "Nhắn tin riêng"
                onClicked: tile.message()
            }
            AbstractButton {
                id: removeButton
                objectName: "memberRemove"
                visible: tile.mayRemove
                implicitWidth: 56
                implicitHeight: 36
                Accessible.name: "Xóa " + tile.name
                onClicked: tile.remove()
                background: Rectangle {
                    radius: 8
                    color: removeButton.hovered ? AppTokens.dangerTint : "transparent"
                    border.width: removeButton.visualFocus ? 2 : 0
                    border.color: AppTheme.danger
                }
                contentItem: AppText {
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    role: AppTheme.labelLarge
                    color: AppTheme.danger
                    text: "Xóa"
                }
            }
        }
    }

    component TileButton: AbstractButton {
        id: button
        property string glyph
        property color tint
        property string tip
        implicitWidth: 36
        implicitHeight: 36
        Accessible.name: tip
        AppToolTip { visible: button.hovered; text: button.tip }
        background: Rectangle {
            radius: 18
            color: button.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.06) : "transparent"
            border.width: button.visualFocus ? 2 : 0
            border.color: AppTheme.brand
        }
        contentItem: AppIcon { name: button.glyph; size: 20; color: button.tint }
    }
}
