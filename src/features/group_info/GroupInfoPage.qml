import QtQuick
import QtQuick.Window
import QtQuick.Controls.Basic
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat
import Kestrovane.GroupInfo

// One chat's information ("/group-info/:groupId", or the wide layout's side pane): header with the
// picture and name, quick actions, the mute line, the description, the gallery rows, the members and
// leaving or deleting. What shows follows the viewer's rights, worked out by the page state.
Rectangle {
    id: page

    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra

    readonly property bool wide: Kit.isWideLayout(Window.width)

    objectName: "groupInfoPage"
    color: AppTheme.pageBackground

    GroupInfoState {
        id: info
        groupId: page.routeArgs.groupId || ""
        embedded: page.routeArgs.embedded === true
        onGoRequested: (location) => { if (page.router) page.router.go(location) }
        onPushRequested: (location) => page.push(location)
    }
    ChatInfoOpenWatch { id: infoPane }

    function push(path) {
        if (router)
            router.push(path)
    }

    function goBack() {
        if (!router)
            return
        if (router.canPop)
            router.pop()
        else
            router.go("/chat")
    }

    // The chat's pinned messages (unpinning for app admins); a chosen one opens the chat at it.
    function openPinnedMessages(groupId) {
        pinnedDialog.groupId = groupId
        pinnedDialog.open()
    }

    PinnedMessagesDialog {
        id: pinnedDialog
        canUnpin: info.appAdmin
        onMessageChosen: (messageId) => { if (page.router) page.router.go("/chat/" + pinnedDialog.groupId + "?jumpTo=" + encodeURIComponent(messageId)) }
    }

    function openMemberCard(userId) {
        const list = info.members
        GroupDialogs.showMemberInfoDialog(page, {
            member: list.profile(userId),
            groupId: info.groupId,
            viewerGroupAdmin: info.groupAdmin,
            viewerCreator: info.creator,
            creatorId: info.creatorId,
            mayMuteMember: info.mayMuteMember(userId),
            router: page.router
        })
    }


    Rectangle {
        id: appBar
        objectName: "groupInfoAppBar"
        width: parent.width
        height: 56
        color: AppTheme.bar
        z: 1

        AbstractButton {
            id: back
            objectName: "groupInfoBack"
            visible: !info.embedded
            width: 40
            height: 40
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            Accessible.name: "Quay lại"
            onClicked: page.goBack()
            contentItem: AppIcon { name: "arrow-left"; size: 22; color: AppTheme.textPrimary }
            background: Rectangle {
                radius: 20
                color: back.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.06) : "transparent"
                border.width: back.visualFocus ? 2 : 0
                border.color: AppTheme.brand
            }
        }
        AppText {
            objectName: "groupInfoTitle"
            anchors.left: back.visible ? back.right : parent.left
            anchors.leftMargin: back.visible ? 8 : 16
            anchors.right: closePane.left
            anchors.verticalCenter: parent.verticalCenter
            role: AppTheme.titleLarge
            font.weight: Font.Bold
            elide: Text.ElideRight
            text: info.title
        }
        AbstractButton {
            id: closePane
            objectName: "groupInfoClose"
            visible: info.embedded
            width: visible ? 40 : 0
            height: 40
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            Accessible.name: "Đóng"
            onClicked: if (infoPane.value) infoPane.value.close()
            AppToolTip { visible: closePane.hovered; text: "Đóng" }
            contentItem: AppIcon { name: "close"; size: 22; color: AppTheme.textPrimary }
            background: Rectangle {
                radius: 20
                color: closePane.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.06) : "transparent"
                border.width: closePane.visualFocus ? 2 : 0
                border.color: AppTheme.brand
            }
        }
    }

    Flickable {
        id: scroller
        anchors.top: appBar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: column.height + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: AppScrollBar {}

        Column {
            id: column
            x: 16
            y: 16
            width: scroller.width - 32
            spacing: 14

            GroupAvatarEditor {
                anchors.horizontalCenter: parent.horizontalCenter
                groupId: info.groupId
                avatarUrl: info.avatarUrl
                name: info.displayName
                groupType: info.groupType
                editable: info.mayChangeAvatar
                onPictureChanged: info.avatarChanged()
            }
            AppText {
                objectName: "groupInfoName"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                role: AppTheme.headlineSmall
                font.weight: Font.Bold
                wrapMode: Text.Wrap
                text: info.displayName
            }
            Item {
                objectName: "groupInfoTypeLine"
                visible: !info.isDm
                width: parent.width
                height: 28
                Row {
                    anchors.centerIn: parent
                    visible: info.isNotification
                    spacing: 6
                    AppIcon { name: "megaphone"; size: 16; color: AppTheme.brand; anchors.verticalCenter: parent.verticalCenter }
                    AppText { role: AppTheme.bodyMedium; color: AppTheme.textSecondary; text: info.typeLine }
                }
                Rectangle {
                    anchors.centerIn: parent
                    visible: !info.isNotification
                    width: pillText.implicitWidth + 20
                    height: 26
                    radius: 13
                    color: AppTheme.surfaceContainerHigh
                    AppText { id: pillText; anchors.centerIn: parent; role: AppTheme.labelMedium; text: info.typeLine }
                }
            }

            Flow {
                id: actions
                objectName: "groupInfoActions"
                width: Math.min(parent.width, actionsWidth)
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                readonly property real actionsWidth: {
                    let n = 0
                    for (let i = 0; i < children.length; ++i)
                        if (children[i].visible)
                            ++n
                    return Math.max(84, n * 84 + Math.max(0, n - 1) * 8)
                }
                CircleAction {
                    objectName: "actionMute"
                    visible: info.showsMuteAndPin
                    enabled: info.known
                    glyph: info.muted ? "bell-off" : "bell"
                    text: info.muted ? "Bật thông báo" : "Tắt thông báo"
                    onClicked: info.toggleMute(page)
                }
                CircleAction {
                    objectName: "actionPin"
                    visible: info.showsMuteAndPin
                    enabled: info.known
                    glyph: "pin"
                    iconRotation: info.pinned ? 0 : 45
                    iconColor: info.pinned ? AppTheme.brand : AppTheme.textPrimary
                    text: info.pinned ? "Bỏ ghim" : "Ghim lên đầu"
                    onClicked: info.pinOrUnpin()
                }
                CircleAction {
                    objectName: "actionSearch"
                    glyph: "search"
                    text: "Tìm kiếm"
                    onClicked: page.push("/search?groupId=" + info.groupId)
                }
                CircleAction {
                    objectName: "actionStats"
                    visible: info.showsStats
                    glyph: "poll"
                    text: "Thống kê"
                    onClicked: page.push("/bot-stats/" + info.groupId)
                }
                CircleAction {
                    objectName: "actionCopyId"
                    visible: info.showsCopyId
                    glyph: "content-copy"
                    text: "Sao chép ID"
                    onClicked: info.copyId()
                }
                CircleAction {
                    objectName: "actionEdit"
                    visible: info.mayEdit
                    glyph: "pencil"
                    text: "Chỉnh sửa"
                    onClicked: GroupDialogs.showEditGroup(page, {
                        groupId: info.groupId,
                        name: info.displayName,
                        description: info.description,
                        notification: info.isNotification
                    })
                }
            }

            Row {
                objectName: "groupInfoMuteLine"
                visible: info.muteLine !== ""
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 6
                AppIcon { name: "bell-off"; size: 16; color: AppTokens.warning; anchors.verticalCenter: parent.verticalCenter }
                AppText { role: AppTheme.bodyMedium; color: AppTokens.warning; text: info.muteLine }
            }

            Column {
                objectName: "groupInfoDescription"
                visible: info.known && info.description !== ""
                width: parent.width
                spacing: 8
                SectionLabel { text: "Mô tả" }
                Rectangle {
                    width: parent.width
                    height: descriptionText.implicitHeight + 24
                    radius: AppTheme.cardRadius
                    color: AppTheme.surface
                    AppText {
                        id: descriptionText
                        x: 12
                        y: 12
                        width: parent.width - 24
                        role: AppTheme.bodyMedium
                        wrapMode: Text.Wrap
                        text: info.description
                    }
                }
            }

            SectionLabel { text: "Phương tiện & tệp" }
            Rectangle {
                width: parent.width
                height: mediaRows.height
                radius: AppTheme.cardRadius
                color: AppTheme.surface
                clip: true
                Column {
                    id: mediaRows
                    width: parent.width
                    MediaRow {
                        objectName: "rowMedia"
                        width: parent.width
                        glyph: "image"
                        text: "Phương tiện"
                        count: info.mediaCount
                        onClicked: page.push("/chat-media/" + info.groupId + "?tab=0")
                    }
                    Rectangle { width: parent.width; height: 1; color: AppTheme.divider }
                    MediaRow {
                        objectName: "rowFiles"
                        width: parent.width
                        glyph: "file-document"
                        text: "Tệp"
                        count: info.fileCount
                        onClicked: page.push("/chat-media/" + info.groupId + "?tab=1")
                    }
                    Rectangle { width: parent.width; height: 1; color: AppTheme.divider }
                    MediaRow {
                        objectName: "rowLinks"
                        width: parent.width
                        glyph: "link"
                        text: "Liên kết"
                        count: info.linkCount
                        onClicked: page.push("/chat-media/" + info.groupId + "?tab=2")
                    }
                    Rectangle { visible: info.showsPinnedRow; width: parent.width; height: 1; color: AppTheme.divider }
                    MediaRow {
                        objectName: "rowPinned"
                        visible: info.showsPinnedRow
                        width: parent.width
                        glyph: "pin"
                        text: "Tin nhắn đã ghim"
                        onClicked: page.openPinnedMessages(info.groupId)
                    }
                }
            }

            Column {
                objectName: "groupInfoMembers"
                visible: info.showsMembers
                width: parent.width
                spacing: 8
                SectionLabel { objectName: "membersHeading"; text: info.membersHeading }
                Rectangle {
                    width: parent.width
                    height: info.membersState === GroupInfoController.Ready ? membersCard.height : 64
                    radius: AppTheme.cardRadius
                    color: AppTheme.surface
                    clip: true
                    BusyIndicator {
                        anchors.centerIn: parent
                        visible: info.membersState === GroupInfoController.Loading
                        running: visible
                    }
                    AppText {
                        anchors.centerIn: parent
                        visible: info.membersState === GroupInfoController.Failed
                        role: AppTheme.bodyMedium
                        color: AppTheme.textSecondary
                        text: "Không tải được thành viên"
                    }
                    MembersCard {
                        id: membersCard
                        visible: info.membersState === GroupInfoController.Ready
                        width: parent.width
                        members: info.members
                        notification: info.isNotification
                        messagingUserId: info.dmPendingUserId
                        onAddRequested: GroupDialogs.showAddMember(page, { groupId: info.groupId, notification: info.isNotification })
                        onCardRequested: (userId) => page.openMemberCard(userId)
                        onMessageRequested: (userId) => info.messageMember(userId, page.wide)
                        onRemoveRequested: (userId) => info.removeMember(userId)
                        onMuteRequested: (userId) => info.switchMemberMute(userId)
                    }
                }
            }

            Column {
                objectName: "groupInfoBottomBar"
                visible: info.showsMembers
                width: parent.width
                spacing: 10
                BarButton {
                    objectName: "deleteGroup"
                    visible: info.mayDelete
                    filled: true
                    glyph: "delete"
                    text: "Xóa nhóm"
                    onClicked: info.removeGroup()
                }
                BarButton {
                    objectName: "leaveGroup"
                    glyph: "arrow-right"
                    text: "Rời nhóm"
                    onClicked: info.leaveGroup()
                }
            }
        }
    }

    component BarButton: AbstractButton {
        id: bar
        property string glyph
        property bool filled: false
        width: parent ? parent.width : 0
        height: 48
        Accessible.name: text
        background: Rectangle {
            radius: AppTheme.buttonRadius
            color: bar.filled ? AppTokens.dangerTint : (bar.hovered ? AppTokens.dangerTint : "transparent")
            border.width: bar.visualFocus ? 2 : 1
            border.color: AppTheme.danger
        }
        contentItem: Item {
            Row {
                anchors.centerIn: parent
                spacing: 8
                AppIcon { name: bar.glyph; size: 20; color: AppTheme.danger; anchors.verticalCenter: parent.verticalCenter }
                AppText { role: AppTheme.labelLarge; font.weight: Font.Bold; color: AppTheme.danger; text: bar.text }
            }
        }
    }
}
