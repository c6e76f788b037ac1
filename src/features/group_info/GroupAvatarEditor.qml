import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.GroupInfo

// The round group picture of the info page's header. Editable for group admins: a tap on the ring or
// the camera badge picks a new picture, which shows at once under a spinner while it uploads.
Item {
    id: editor

    property string groupId
    property string avatarUrl
    property string name
    property string groupType: "normal"
    property bool editable: false

    signal pictureChanged()

    implicitWidth: 108
    implicitHeight: 108

    GroupAvatarState {
        id: avatar
        groupId: editor.groupId
        onPictureChanged: editor.pictureChanged()
    }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: AppTheme.surface
        border.width: 1
        border.color: AppTheme.divider
    }
    UserAvatar {
        objectName: "groupAvatar"
        anchors.centerIn: parent
        radius: 46
        visible: !avatar.hasPreview
        imageUrl: editor.avatarUrl
        displayName: editor.name
        icon: editor.groupType === "dm" ? "" : Kit.groupAvatarIcon(editor.groupType)
    }
    CircleImage {
        objectName: "groupAvatarPreview"
        anchors.centerIn: parent
        width: 92
        height: 92
        visible: avatar.hasPreview
        source: avatar.previewUrl
    }
    MouseArea {
        anchors.fill: parent
        visible: editor.editable
        z: -1
        enabled: editor.editable && !avatar.busy
        cursorShape: Qt.PointingHandCursor
        onClicked: avatar.pick()
    }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        visible: avatar.busy
        color: AppTheme.alpha(AppTokens.shadowInk, 0.45)
        BusyIndicator { anchors.centerIn: parent; width: 32; height: 32; running: avatar.busy }
    }
    AbstractButton {
        id: camera
        objectName: "groupAvatarCamera"
        visible: editor.editable && !avatar.busy
        width: 26
        height: 26
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 6
        Accessible.name: "Đổi ảnh nhóm"
        onClicked: avatar.pick()
        background: Rectangle {
            radius: 13
            color: AppTheme.surface
            border.width: camera.visualFocus ? 2 : 1
            border.color: camera.visualFocus ? AppTheme.brand : AppTheme.divider
        }
        contentItem: AppIcon { name: "image"; size: 15; color: AppTheme.textPrimary }
    }
}
