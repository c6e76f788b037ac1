import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Settings

// The signed-in person at the top of the hub: avatar, name (or "Đang tải…"), role badge and a chevron.
// A tap opens "Hồ sơ của tôi"; a tap on an avatar picture opens the picture itself.
Rectangle {
    id: card

    required property SettingsHub hub
    signal activated()

    width: parent ? parent.width : 0
    height: 96
    radius: AppTheme.cardRadius
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.border

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.activated()
    }
    FocusableArea {
        anchors.fill: parent
        radius: AppTheme.cardRadius
        name: "Hồ sơ của tôi"
        onActivated: card.activated()
    }
    UserAvatar {
        id: avatar
        objectName: "profileCardAvatar"
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        radius: 32
        imageUrl: card.hub.avatarUrl
        displayName: card.hub.avatarName
    }
    Column {
        anchors.left: avatar.right
        anchors.leftMargin: 14
        anchors.right: chevron.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        AppText {
            objectName: "profileCardName"
            width: parent.width
            role: AppTheme.titleMedium
            font.weight: Font.Bold
            elide: Text.ElideRight
            maximumLineCount: 1
            text: card.hub.displayName
        }
        Rectangle {
            width: roleText.implicitWidth + 16
            height: 22
            radius: 11
            color: AppTokens.brandTint
            AppText {
                id: roleText
                objectName: "profileCardRole"
                anchors.centerIn: parent
                role: AppTheme.labelSmall
                color: AppTheme.brand
                font.weight: Font.DemiBold
                text: card.hub.roleLabel
            }
        }
    }
    AppIcon {
        id: chevron
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        name: "chevron-right"
        size: 22
        color: AppTheme.textFaint
    }
}
