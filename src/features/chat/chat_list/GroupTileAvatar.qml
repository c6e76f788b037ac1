import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// A chat's avatar with its group-type icon ("dm" has none) and, for a direct chat, the peer's online dot.
Item {
    id: avatar

    property string imageUrl
    property string displayName
    property string type
    property real radius: 24
    property bool online: false
    property var tapAction: null

    implicitWidth: 2 * radius
    implicitHeight: 2 * radius

    UserAvatar {
        anchors.fill: parent
        radius: avatar.radius
        imageUrl: avatar.imageUrl
        displayName: avatar.displayName
        icon: avatar.type === "dm" ? "" : Kit.groupAvatarIcon(avatar.type)
        tapAction: avatar.tapAction
    }
    Rectangle {
        objectName: "onlineDot"
        visible: avatar.type === "dm" && avatar.online
        width: 14
        height: 14
        radius: 7
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        color: ChatColors.online
        border.width: 2
        border.color: AppTheme.surface
    }
}
