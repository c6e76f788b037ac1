import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// One chat offered: its avatar with the type badge, its name and last message, and a check circle
// (filled green when ticked). A ticked row is tinted light green.
Item {
    id: row

    property string name
    property string avatarUrl
    property string type
    property string subtitle
    property bool selected: false
    signal toggled()

    objectName: "forwardTarget"
    implicitHeight: 60
    activeFocusOnTab: true
    Accessible.role: Accessible.CheckBox
    Accessible.name: name
    Accessible.checked: selected
    Keys.onSpacePressed: row.toggled()
    Keys.onReturnPressed: row.toggled()

    Rectangle {
        anchors.fill: parent
        color: row.selected ? AppTheme.alpha(ChatColors.accent, 0.08)
                            : (mouse.containsMouse ? AppTheme.alpha(AppTheme.textPrimary, 0.04) : "transparent")
        border.width: row.activeFocus ? AppTheme.focusBorderWidth : 0
        border.color: AppTheme.brand
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.toggled()
    }
    UserAvatar {
        id: avatar
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        radius: 20
        imageUrl: row.avatarUrl
        displayName: row.name
        tapAction: () => row.toggled()
        Rectangle {
            visible: row.type !== "dm"
            width: 16
            height: 16
            radius: 8
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            color: AppTheme.surface
            AppIcon { anchors.centerIn: parent; name: Kit.groupAvatarIcon(row.type); size: 12; color: ChatColors.accent }
        }
    }
    Column {
        anchors.left: avatar.right
        anchors.leftMargin: 12
        anchors.right: check.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        Text {
            width: parent.width
            text: row.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.titleSmall.size
            font.weight: Font.DemiBold
            color: AppTheme.textPrimary
        }
        Text {
            visible: row.subtitle !== ""
            width: parent.width
            text: row.subtitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.bodySmall.size
            color: AppTheme.textSecondary
        }
    }
    Rectangle {
        id: check
        objectName: "forwardCheck"
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 22
        height: 22
        radius: 11
        color: row.selected ? ChatColors.accent : "transparent"
        border.width: row.selected ? 0 : 2
        border.color: AppTheme.outline
        AppIcon { anchors.centerIn: parent; visible: row.selected; name: "check"; size: 16; color: AppTheme.onBrand }
    }
}
