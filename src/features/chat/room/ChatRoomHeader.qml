import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// The room's top bar: back (pushed pages only), the avatar with its call or online ring, the name
// and the status line, then "Tìm trong chat" (wide windows) and "Thông tin".
Rectangle {
    id: header

    required property ChatRoomController room
    property bool wide: false

    signal backRequested()
    signal infoRequested()
    signal searchRequested()

    implicitHeight: 56
    color: AppTheme.surface

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: AppTheme.divider
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: header.room.embedded ? 16 : 4
        spacing: 4

        MouseArea {
            id: backMouse
            objectName: "backButton"
            visible: !header.room.embedded
            width: 40
            height: parent.height
            cursorShape: Qt.PointingHandCursor
            hoverEnabled: true
            onClicked: header.backRequested()
            AppToolTip {
                visible: backMouse.containsMouse
                text: "Quay lại"
            }
            AppIcon {
                anchors.centerIn: parent
                name: "arrow-left"
                size: 22
                color: AppTheme.textPrimary
            }
        }

        MouseArea {
            id: titleArea
            objectName: "headerTitle"
            width: header.width - x - actions.width - 12
            height: parent.height
            cursorShape: Qt.PointingHandCursor
            onClicked: header.infoRequested()

            Item {
                id: avatarBox
                width: 38
                height: 38
                anchors.verticalCenter: parent.verticalCenter
                readonly property bool ringed: header.room.avatarRing !== ChatRoomController.NoDot
                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: "transparent"
                    border.width: avatarBox.ringed ? 2 : 0
                    border.color: header.room.avatarRing === ChatRoomController.Red ? ChatColors.danger : ChatColors.online
                    Behavior on border.width { NumberAnimation { duration: 200 } }
                }
                UserAvatar {
                    anchors.centerIn: parent
                    radius: avatarBox.ringed ? 17 : 19
                    imageUrl: header.room.avatarUrl
                    displayName: header.room.hasGroup ? header.room.title : ""
                    icon: header.room.groupType === "" || header.room.groupType === "dm" ? "" : Kit.groupAvatarIcon(header.room.groupType)
                }
            }

            Column {
                anchors.left: avatarBox.right
                anchors.leftMargin: 10
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 1
                Text {
                    objectName: "roomTitle"
                    width: parent.width
                    text: header.room.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.scaled(16)
                    font.bold: true
                    font.letterSpacing: -0.2
                    color: AppTheme.textPrimary
                }
                Row {
                    visible: header.room.statusText !== ""
                    spacing: 4
                    Rectangle {
                        visible: header.room.statusDot !== ChatRoomController.NoDot
                        width: 6
                        height: 6
                        radius: 3
                        anchors.verticalCenter: parent.verticalCenter
                        color: header.room.statusDot === ChatRoomController.Red ? ChatColors.danger : ChatColors.online
                    }
                    Text {
                        objectName: "roomStatus"
                        text: header.room.statusText
                        textFormat: Text.PlainText
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.bodySmall.size
                        color: header.room.statusDot === ChatRoomController.Red ? ChatColors.danger
                             : header.room.statusDot === ChatRoomController.Green ? ChatColors.online
                             : AppTheme.textSecondary
                    }
                }
            }
        }
    }

    Row {
        id: actions
        anchors.right: parent.right
        anchors.rightMargin: 8
        height: parent.height
        HeaderButton {
            objectName: "searchButton"
            visible: header.wide
            icon: "search"
            tip: "Tìm trong chat"
            onClicked: header.searchRequested()
        }
        HeaderButton {
            objectName: "infoButton"
            icon: "info-outline"
            tip: "Thông tin"
            onClicked: header.infoRequested()
        }
    }
}
