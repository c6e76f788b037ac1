import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// One person of a people list (a delegate of PeoplePickModel): the avatar (with a check badge when chosen), the name and the role line.
Rectangle {
    id: row

    required property string personId
    required property string displayName
    required property string avatarUrl
    required property string subtitle
    required property bool chosen
    signal tapped()

    objectName: "personRow"
    implicitHeight: 52
    radius: 8
    color: hover.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.05) : "transparent"

    HoverHandler { id: hover }

    UserAvatar {
        id: avatar
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        radius: 16
        imageUrl: row.avatarUrl
        displayName: row.displayName
        tapAction: function () { row.tapped() }
        Rectangle {
            objectName: "chosenBadge"
            visible: row.chosen
            width: 14
            height: 14
            radius: 7
            color: AppTheme.brand
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            AppIcon {
                anchors.centerIn: parent
                name: "check"
                size: 10
                color: AppTheme.onBrand
            }
        }
    }
    Column {
        anchors.left: avatar.right
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        AppText {
            width: parent.width
            role: AppTheme.bodyMedium
            color: AppTheme.textPrimary
            elide: Text.ElideRight
            text: row.displayName
        }
        AppText {
            width: parent.width
            role: AppTheme.bodySmall
            color: AppTheme.textSecondary
            text: row.subtitle
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: row.tapped()
    }
    FocusableArea {
        anchors.fill: parent
        name: row.displayName
        radius: 8
        onActivated: row.tapped()
    }
}
