pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.GroupInfo

// The members card of the group info page: the add row, the search field from 9 members, and one tile
// per member (or "Không tìm thấy ai phù hợp").
Column {
    id: card

    required property MemberListModel members
    required property bool notification
    property string messagingUserId: ""

    signal addRequested()
    signal cardRequested(string userId)
    signal messageRequested(string userId)
    signal removeRequested(string userId)
    signal muteRequested(string userId)

    objectName: "membersCard"

    AbstractButton {
        id: addRow
        objectName: "addMemberRow"
        width: card.width
        implicitHeight: 56
        text: card.notification ? "Thêm người nhận" : "Thêm người"
        Accessible.name: text
        onClicked: card.addRequested()
        background: Rectangle {
            color: addRow.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.04) : "transparent"
            border.width: addRow.visualFocus ? 2 : 0
            border.color: AppTheme.brand
        }
        Item {
            anchors.fill: parent
            Rectangle {
                id: badge
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                radius: 20
                color: AppTheme.surfaceContainerHigh
                AppIcon { anchors.centerIn: parent; name: "account-plus"; size: 20; color: AppTheme.textPrimary }
            }
            AppText {
                anchors.left: badge.right
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                role: AppTheme.bodyLarge
                text: addRow.text
            }
        }
    }

    Rectangle {
        width: card.width
        height: 1
        color: AppTheme.divider
        visible: card.members.searchShown || card.members.count > 0
    }

    Item {
        objectName: "memberSearch"
        visible: card.members.searchShown
        width: card.width
        height: visible ? 56 : 0
        Rectangle {
            anchors.fill: parent
            anchors.margins: 8
            radius: AppTheme.inputRadius
            color: AppTokens.inputFill
            AppIcon {
                id: magnifier
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                name: "search"
                size: 18
                color: AppTheme.textSecondary
            }
            TextField {
                id: searchField
                objectName: "memberSearchField"
                anchors.left: magnifier.right
                anchors.right: clear.left
                anchors.verticalCenter: parent.verticalCenter
                placeholderText: card.notification ? "Tìm người nhận..." : "Tìm thành viên..."
                placeholderTextColor: AppTheme.textFaint
                color: AppTheme.textPrimary
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.scaled(14)
                background: null
                Accessible.name: placeholderText
                onTextChanged: card.members.setSearchText(text)
            }
            AbstractButton {
                id: clear
                visible: searchField.text !== ""
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                width: 32
                height: 32
                Accessible.name: "Xoá"
                onClicked: searchField.text = ""
                AppToolTip { visible: clear.hovered; text: "Xoá" }
                contentItem: AppIcon { name: "close"; size: 16; color: AppTheme.textSecondary }
                background: Rectangle {
                    radius: 16
                    color: "transparent"
                    border.width: clear.visualFocus ? 2 : 0
                    border.color: AppTheme.brand
                }
            }
        }
    }

    AppText {
        objectName: "memberNoMatch"
        visible: card.members.noMatch
        width: card.width
        height: visible ? 48 : 0
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        role: AppTheme.bodyMedium
        color: AppTheme.textSecondary
        text: "Không tìm thấy ai phù hợp"
    }

    Repeater {
        model: card.members
        delegate: MemberTile {
            width: card.width
            messaging: card.messagingUserId === userId
            onOpenCard: card.cardRequested(userId)
            onMessage: card.messageRequested(userId)
            onRemove: card.removeRequested(userId)
            onSwitchMute: card.muteRequested(userId)
        }
    }
}
