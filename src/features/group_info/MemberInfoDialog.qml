pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.GroupInfo

// A person's card as seen from one group: avatar, name, role chip, "Nhắn tin", the joined date, the
// notification switch (for those who may mute the person), the shared groups or, for administrators,
// every group with "Thêm", and the role bar.
Popup {
    id: dialog

    property var member
    property string groupId
    property bool viewerGroupAdmin: false
    property bool viewerCreator: false
    property string creatorId: ""
    property bool mayMuteMember: false
    property AppRouter router: null

    readonly property bool wide: Kit.isWideLayout(Window.width)

    objectName: "memberInfoDialog"
    parent: T.Overlay.overlay
    modal: true
    dim: true
    T.Overlay.modal: Rectangle { color: AppTokens.modalBarrier }
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    width: Math.min(462, (parent ? parent.width : 462) - 32)
    height: Math.min(layout.implicitHeight, (parent ? parent.height : 700) * 0.82)
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.max(16, Math.round((parent.height - height) / 2)) : 0

    MemberCardState {
        id: card
        member: dialog.member
        groupId: dialog.groupId
        viewerGroupAdmin: dialog.viewerGroupAdmin
        viewerCreator: dialog.viewerCreator
        creatorId: dialog.creatorId
        mayMuteMember: dialog.mayMuteMember
        onCloseRequested: dialog.close()
        onPushRequested: (location) => { if (dialog.router) dialog.router.push(location) }
    }

    background: Rectangle { radius: 20; color: AppTheme.dialogSurface; clip: true }

    Item {
        id: layout
        anchors.fill: parent
        implicitHeight: topPart.height + body.contentHeight + roleBar.height + 24
        clip: true

        Column {
            id: topPart
            width: parent.width
            spacing: 8
            Rectangle {
                width: parent.width
                height: 120
                color: AppTheme.brand
                radius: 20
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 20; color: AppTheme.brand }
                AbstractButton {
                    id: closeButton
                    objectName: "memberCardClose"
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 10
                    width: 32
                    height: 32
                    Accessible.name: "Đóng"
                    onClicked: dialog.close()
                    background: Rectangle {
                        radius: 16
                        color: AppTheme.alpha(AppTokens.shadowInk, 0.25)
                        border.width: closeButton.visualFocus ? 2 : 0
                        border.color: AppTheme.onBrand
                    }
                    contentItem: AppIcon { name: "close"; size: 18; color: AppTheme.onBrand }
                }
                UserAvatar {
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.verticalCenter: parent.bottom
                    radius: 44
                    imageUrl: card.avatarUrl
                    displayName: card.displayName
                }
            }
            Item { width: 1; height: 40 }
            AppText {
                objectName: "memberCardName"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                role: AppTheme.headlineSmall
                font.weight: Font.Black
                elide: Text.ElideRight
                text: card.displayName
            }
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: chipRow.implicitWidth + 20
                height: 26
                radius: 13
                color: AppTokens.brandTint
                Row {
                    id: chipRow
                    anchors.centerIn: parent
                    spacing: 4
                    AppIcon { name: card.chipAdmin ? "check-circle" : "person"; size: 14; color: AppTheme.brand; anchors.verticalCenter: parent.verticalCenter }
                    AppText {
                        objectName: "memberCardRole"
                        role: AppTheme.labelMedium
                        color: AppTheme.brand
                        text: card.chipAdmin ? "Quản trị viên" : "Thành viên"
                    }
                }
            }
            CircleAction {
                objectName: "memberCardMessage"
                visible: card.showsQuickActions
                anchors.horizontalCenter: parent.horizontalCenter
                enabled: !card.openingDm
                glyph: "chat"
                iconColor: AppTheme.brand
                text: "Nhắn tin"
                onClicked: card.message(dialog.wide)
            }
        }

        Flickable {
            id: body
            anchors.top: topPart.bottom
            anchors.topMargin: 12
            anchors.bottom: roleBar.top
            width: parent.width
            contentHeight: sections.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: AppScrollBar {}

            Column {
                id: sections
                x: 16
                width: body.width - 32
                spacing: 12

                InfoCard {
                    objectName: "memberJoinedCard"
                    visible: card.joinedText !== ""
                    Row {
                        spacing: 12
                        AppIcon { name: "calendar"; size: 20; color: AppTheme.brand; anchors.verticalCenter: parent.verticalCenter }
                        Column {
                            AppText { role: AppTheme.labelSmall; color: AppTheme.textSecondary; text: "Tham gia" }
                            AppText { objectName: "memberJoinedDate"; role: AppTheme.bodyLarge; text: card.joinedText }
                        }
                    }
                }

                InfoCard {
                    objectName: "memberMuteCard"
                    visible: card.mayMuteMember
                    Item {
                        width: parent.width
                        height: 44
                        AppIcon {
                            id: bell
                            anchors.verticalCenter: parent.verticalCenter
                            name: card.memberMuted ? "bell-off" : "bell"
                            size: 20
                            color: card.memberMuted ? AppTokens.warning : AppTokens.info
                        }
                        Column {
                            anchors.left: bell.right
                            anchors.leftMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            AppText { role: AppTheme.bodyLarge; text: "Thông báo nhóm" }
                            AppText {
                                objectName: "memberMuteState"
                                role: AppTheme.bodySmall
                                color: AppTheme.textSecondary
                                text: card.memberMuted ? "Đang tắt" : "Đang bật"
                            }
                        }
                        AppSwitch {
                            id: muteSwitch
                            objectName: "memberMuteSwitch"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            checked: !card.memberMuted
                            Accessible.name: "Thông báo nhóm"
                            onToggled: {
                                checked = Qt.binding(() => !card.memberMuted)
                                card.switchMute()
                            }
                        }
                    }
                }

                BusyIndicator {
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: card.loading
                    running: card.loading
                    width: 28
                    height: 28
                }

                Column {
                    objectName: "memberSharedGroups"
                    visible: !card.loading && !card.hasAdminRows
                    width: parent.width
                    spacing: 6
                    Row {
                        spacing: 6
                        AppIcon { name: "group"; size: 18; color: AppTheme.textSecondary }
                        AppText {
                            objectName: "memberSharedHeading"
                            role: AppTheme.titleSmall
                            text: "Nhóm chung (" + card.sharedGroups.length + ")"
                        }
                    }
                    InfoCard {
                        AppText {
                            visible: card.sharedGroups.length === 0
                            role: AppTheme.bodyMedium
                            color: AppTheme.textSecondary
                            text: "Không có nhóm chung"
                        }
                        Repeater {
                            model: card.sharedGroups
                            delegate: GroupRowTile {
                                required property var modelData
                                width: parent ? parent.width : 0
                                groupName: modelData.name
                                isBot: modelData.isBot
                                subtitle: ""
                                openable: true
                                onClicked: card.openGroup(modelData.groupId, dialog.wide)
                            }
                        }
                    }
                }

                Column {
                    objectName: "memberAdminGroups"
                    visible: !card.loading && card.hasAdminRows
                    width: parent.width
                    spacing: 8
                    Rectangle {
                        width: parent.width
                        height: 40
                        radius: 20
                        color: AppTheme.surfaceContainerLow
                        Row {
                            anchors.fill: parent
                            anchors.margins: 4
                            TabPill {
                                objectName: "memberTabJoined"
                                selected: card.adminTab === 0
                                text: "Đã tham gia (" + card.joinedCount + ")"
                                onClicked: card.adminTab = 0
                            }
                            TabPill {
                                objectName: "memberTabNotJoined"
                                selected: card.adminTab === 1
                                text: "Chưa tham gia (" + card.notJoinedCount + ")"
                                onClicked: card.adminTab = 1
                            }
                        }
                    }
                    TextField {
                        id: adminSearch
                        objectName: "memberAdminSearch"
                        visible: card.adminSearchShown
                        width: parent.width
                        placeholderText: "Tìm nhóm..."
                        font.pixelSize: AppTheme.bodySmall.size
                        placeholderTextColor: AppTheme.textFaint
                        color: AppTheme.textPrimary
                        font.family: AppTheme.fontFamily
                        leftPadding: 36
                        Accessible.name: placeholderText
                        onTextChanged: card.adminSearchText = text
                        AppIcon { x: 10; anchors.verticalCenter: parent.verticalCenter; name: "search"; size: 18; color: AppTheme.textSecondary }
                        background: Rectangle {
                            implicitHeight: 40
                            radius: AppTheme.inputRadius
                            color: AppTokens.inputFill
                            border.width: adminSearch.activeFocus ? 2 : 0
                            border.color: AppTheme.brand
                        }
                    }
                    InfoCard {
                        AppText {
                            objectName: "memberAdminEmpty"
                            visible: card.adminRows.length === 0
                            role: AppTheme.bodyMedium
                            color: AppTheme.textSecondary
                            text: card.adminEmptyText
                        }
                        Repeater {
                            model: card.adminRows
                            delegate: GroupRowTile {
                                required property var modelData
                                width: parent ? parent.width : 0
                                groupName: modelData.name
                                isBot: modelData.isBot
                                subtitle: modelData.subtitle
                                openable: modelData.openable
                                addable: !modelData.joined
                                adding: modelData.adding
                                onClicked: if (modelData.openable) card.openGroup(modelData.groupId, dialog.wide)
                                onAddClicked: card.add(modelData.groupId)
                            }
                        }
                    }
                }
            }
        }

        Item {
            id: roleBar
            anchors.bottom: parent.bottom
            width: parent.width
            height: card.roleBar === MemberCardController.NoRoleBar ? 12 : 72
            Button {
                id: roleButton
                objectName: "memberRoleButton"
                visible: card.roleBar !== MemberCardController.NoRoleBar
                readonly property bool promote: card.roleBar === MemberCardController.Promote
                anchors.fill: parent
                anchors.margins: 12
                text: promote ? "Nâng lên Quản trị viên" : "Hạ xuống Thành viên"
                Accessible.name: text
                onClicked: promote ? card.promote() : card.demote()
                contentItem: AppText {
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.weight: Font.Bold
                    color: roleButton.promote ? AppTheme.onBrand : AppTheme.danger
                    text: roleButton.text
                }
                background: Rectangle {
                    radius: AppTheme.buttonRadius
                    color: roleButton.promote ? AppTheme.brand : "transparent"
                    border.width: roleButton.visualFocus ? 3 : (roleButton.promote ? 0 : 1)
                    border.color: roleButton.promote ? AppTheme.textPrimary : AppTheme.danger
                }
            }
        }
    }

    component InfoCard: Rectangle {
        default property alias rows: inner.data
        width: parent ? parent.width : 0
        height: inner.height + 24
        radius: 14
        color: AppTheme.surface
        border.width: AppTheme.dark ? 0 : 1
        border.color: AppTheme.divider
        Column {
            id: inner
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 6
        }
    }

    component TabPill: AbstractButton {
        id: pill
        property bool selected: false
        width: (parent ? parent.width : 0) / 2
        height: parent ? parent.height : 0
        enabled: !selected
        Accessible.name: text
        background: Rectangle {
            radius: height / 2
            color: pill.selected ? AppTheme.brand : "transparent"
            border.width: pill.visualFocus ? 2 : 0
            border.color: AppTheme.brand
        }
        contentItem: AppText {
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            role: AppTheme.labelLarge
            color: pill.selected ? AppTheme.onBrand : AppTheme.textPrimary
            text: pill.text
        }
    }

    component GroupRowTile: AbstractButton {
        id: tile
        property string groupName
        property bool isBot: false
        property string subtitle
        property bool openable: false
        property bool addable: false
        property bool adding: false
        signal addClicked()
        height: 52
        focusPolicy: openable ? Qt.StrongFocus : Qt.NoFocus
        Accessible.name: groupName
        background: Rectangle {
            color: tile.hovered && tile.openable ? AppTheme.alpha(AppTheme.textPrimary, 0.04) : "transparent"
            border.width: tile.visualFocus ? 2 : 0
            border.color: AppTheme.brand
        }
        Item {
            anchors.fill: parent
            Rectangle {
                id: groupBadge
                anchors.verticalCenter: parent.verticalCenter
                width: 36
                height: 36
                radius: 10
                color: tile.isBot ? AppTokens.brandTint : AppTokens.infoTint
                AppIcon { anchors.centerIn: parent; name: tile.isBot ? "chip" : "chat"; size: 18; color: tile.isBot ? AppTheme.brand : AppTokens.info }
            }
            Column {
                anchors.left: groupBadge.right
                anchors.leftMargin: 10
                anchors.right: trailing.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                AppText { width: parent.width; role: AppTheme.bodyLarge; maximumLineCount: 2; wrapMode: Text.Wrap; elide: Text.ElideRight; text: tile.groupName }
                AppText { visible: tile.subtitle !== ""; role: AppTheme.bodySmall; color: AppTheme.textSecondary; text: tile.subtitle }
            }
            Row {
                id: trailing
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Rectangle {
                    visible: tile.subtitle === ""
                    width: kind.implicitWidth + 12
                    height: 20
                    radius: 10
                    color: AppTheme.surfaceContainerHigh
                    AppText { id: kind; anchors.centerIn: parent; role: AppTheme.labelSmall; text: tile.isBot ? "Bot" : "Chat" }
                }
                Button {
                    id: addButton
                    objectName: "adminGroupAdd"
                    visible: tile.addable
                    height: 30
                    text: "Thêm"
                    Accessible.name: "Thêm vào " + tile.groupName
                    onClicked: if (!tile.adding) tile.addClicked()
                    contentItem: Item {
                        implicitWidth: 44
                        AppText { anchors.centerIn: parent; visible: !tile.adding; color: AppTheme.onBrand; role: AppTheme.labelLarge; text: addButton.text }
                        BusyIndicator { anchors.centerIn: parent; visible: tile.adding; running: tile.adding; width: 18; height: 18 }
                    }
                    background: Rectangle {
                        radius: 15
                        color: AppTheme.brand
                        border.width: addButton.visualFocus ? 2 : 0
                        border.color: AppTheme.textPrimary
                    }
                }
                AppIcon { visible: tile.openable; name: "chevron-right"; size: 18; color: AppTheme.textSecondary; anchors.verticalCenter: parent.verticalCenter }
            }
        }
    }
}
