import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets

// A colleague found by the search: the avatar, the name, "Bắt đầu trò chuyện", and a spinner while his
// direct chat is being opened (a chat bubble otherwise).
Item {
    id: row

    property string displayName
    property string avatarUrl
    property bool opening: false
    signal tapped()

    objectName: "chatMemberRow"
    implicitHeight: 64
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: displayName + ", Bắt đầu trò chuyện"
    Keys.onReturnPressed: row.tapped()
    Keys.onEnterPressed: row.tapped()

    Rectangle {
        anchors.fill: parent
        color: mouse.containsMouse ? AppTheme.alpha(AppTheme.textPrimary, 0.04) : "transparent"
        border.width: row.activeFocus ? AppTheme.focusBorderWidth : 0
        border.color: AppTheme.brand
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.tapped()
    }
    UserAvatar {
        id: avatar
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        radius: 22
        imageUrl: row.avatarUrl
        displayName: row.displayName
        tapAction: () => row.tapped()
    }
    Column {
        anchors.left: avatar.right
        anchors.leftMargin: 12
        anchors.right: trailing.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        EmojiText {
            objectName: "memberName"
            width: parent.width
            wrapMode: Text.NoWrap
            maximumLineCount: 1
            font.weight: Font.Bold
            plainText: row.displayName
        }
        AppText {
            role: AppTheme.bodySmall
            color: AppTheme.textSecondary
            text: "Bắt đầu trò chuyện"
        }
    }
    Item {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 22
        height: 22
        BusyIndicator {
            objectName: "memberSpinner"
            anchors.fill: parent
            visible: row.opening
            running: row.opening
        }
        AppIcon {
            visible: !row.opening
            anchors.centerIn: parent
            name: "chat"
            size: 20
            color: AppTheme.brand
        }
    }
}
