import QtQuick
import QtQuick.Window
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// One chat: the header, the message list over the wallpaper, and under it the lock notice, the
// "Chủ đề mới" button of topic groups or the composer. Opened by "/chat/<id>" or inside the wide
// split view (embedded).
Rectangle {
    id: page

    objectName: "chatRoomPage"
    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra
    // The composer's view.
    property Component composer: Component { ChatComposer {} }
    readonly property ChatRoomController room: roomState
    readonly property RoomRowActions actions: rowActions
    readonly property bool wide: Kit.isWideLayout(Window.width > 0 ? Window.width : width)

    // Files and folders dropped on the list or the composer (the attachment intake takes them).
    signal filesDropped(var urls)

    color: ChatColors.pageBackground

    ChatRoom {
        id: roomState
        groupId: page.routeArgs && page.routeArgs.groupId ? String(page.routeArgs.groupId) : ""
        embedded: page.routeArgs ? page.routeArgs.embedded === true : false
        jumpTo: page.routeArgs && page.routeArgs.jumpTo ? String(page.routeArgs.jumpTo) : ""
        search: page.routeArgs && page.routeArgs.search ? String(page.routeArgs.search) : ""
    }

    RoomNav {
        id: nav
        room: roomState
    }

    RoomRowActions {
        id: rowActions
        nav: nav
        messageActions: actionsLayer.actions
        onReplyQuoteTapped: (messageId) => nav.jumpToReply(messageId)
        onReactionTapped: (messageId, key) => roomState.addReaction(messageId, key)
        onSwipedToReply: (message) => roomState.setReplyTo(message)
        onRouteRequested: (route) => { if (page.router) page.router.push(route) }
        onThreadOpened: (message) => page.openTopic(message)
    }

    ChatInfoOpenWatch { id: infoWatch }

    RoomAttachments {
        id: attachments
        room: roomState
        window: page.Window.window
        keysEnabled: page.visible
        composer: composerSlot.item ? (composerSlot.item as ChatComposer).composer : null
        onConfirmRequested: (title, subtitle, icon) => confirmDialog.dialog().ask(title, subtitle, icon)
    }
    AttachmentSeams { attachments: attachments; slot: composerSlot; menu: attachMenu }
    // The room's dialogs are made when first opened: most visits open none of them.
    Loader {
        id: confirmDialog
        active: false
        sourceComponent: FileConfirmDialog {}
        function dialog(): FileConfirmDialog { active = true; return item as FileConfirmDialog }
    }
    Connections {
        target: confirmDialog.item as FileConfirmDialog
        function onAnswered(send: bool) { attachments.answerConfirm(send) }
    }
    AttachMenu {
        id: attachMenu
        onFileChosen: attachments.pickFile()
        onFolderChosen: attachments.pickFolder()
    }
    onFilesDropped: (urls) => attachments.dropUrls(urls)

    // The read mark after the first frame.
    Connections {
        id: firstFrame
        target: page.Window.window
        function onFrameSwapped() {
            firstFrame.enabled = false
            roomState.markRead()
            nav.startFromRoute()
        }
    }

    function goBack() {
        if (!page.router)
            return
        if (page.router.canPop)
            page.router.pop()
        else
            page.router.go("/chat")
    }

    // A post's thread: beside the chat in the wide pane, else pushed over it.
    function openTopic(message) {
        roomState.topicOpened(message.id)
        if (roomState.embedded) {
            if (infoWatch.value)
                infoWatch.value.close()
            if (topicWatch.value)
                topicWatch.value.open(message)
        } else if (page.router) {
            // One tap can reach the card and its thread line at once: the thread opens once.
            const path = "/chat/" + roomState.groupId + "/topic/" + message.id
            if (page.router.currentPath !== path)
                page.router.push(path, message)
        }
    }
    TopicDetailWatch { id: topicWatch }

    function openInfo() {
        if (roomState.embedded) {
            if (infoWatch.value)
                infoWatch.value.toggle()
        } else if (page.router) {
            page.router.push("/group-info/" + roomState.groupId)
        }
    }

    ChatRoomHeader {
        id: header
        width: parent.width
        room: roomState
        wide: page.wide
        onBackRequested: page.goBack()
        onInfoRequested: page.openInfo()
        onSearchRequested: nav.search.openSearch()
    }

    InChatSearchBar {
        anchors.fill: header
        visible: nav.search.open
        search: nav.search
    }

    PinnedBannerBar {
        id: pinnedBar
        anchors.top: header.bottom
        width: parent.width
        visible: !roomState.locked && nav.pinned.shown
        height: visible ? implicitHeight : 0
        pinned: nav.pinned
        onMessageRequested: (messageId) => nav.highlight(messageId)
        onListRequested: pinnedDialog.dialog().open()
    }
    Loader {
        id: pinnedDialog
        active: false
        sourceComponent: PinnedMessagesDialog {}
        function dialog(): PinnedMessagesDialog { active = true; return item as PinnedMessagesDialog }
        onLoaded: {
            const dialog = item as PinnedMessagesDialog
            dialog.groupId = Qt.binding(() => roomState.groupId)
            dialog.messageChosen.connect((messageId) => nav.highlight(messageId))
        }
    }

    Item {
        id: listArea
        objectName: "listArea"
        anchors.top: pinnedBar.bottom
        anchors.bottom: bottomBar.top
        width: parent.width
        clip: true

        ChatWallpaper {
            anchors.fill: parent
        }

        Loader {
            anchors.fill: parent
            active: roomState.messages !== null && roomState.messages.loading
            sourceComponent: LoadingView {}
        }

        Loader {
            anchors.fill: parent
            active: roomState.messages !== null && roomState.messages.hasError
            sourceComponent: ErrorView {
                objectName: "messagesError"
                message: "Không tải được tin nhắn"
            }
            onLoaded: (item as ErrorView).retry.connect(() => roomState.retry())
        }

        MessageList {
            id: messageList
            // The selection bar lies over the list's foot rather than shortening it: rows do not move
            // under the pointer as it opens (the next Ctrl+click lands where aimed), and the list can
            // scroll that much further to show its newest row above the bar.
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            coveredBottom: actionsLayer.actions.selectedCount > 0 ? 44 : 0
            width: parent.width
            visible: roomState.messages !== null && !roomState.messages.loading && !roomState.messages.hasError
            room: roomState
            actions: rowActions
            wide: page.wide
            onLeaveRequested: if (composerSlot.item) (composerSlot.item as ChatComposer).field.forceActiveFocus()
        }

        ListNavigation {
            id: listNav
            list: messageList
            nav: nav
        }

        JumpToLatestButton {
            anchors.right: parent.right
            anchors.bottom: selectionBar.top
            anchors.margins: 12
            shown: nav.showJumpToLatest && messageList.visible
            onClicked: listNav.toNewest(true)
        }

        SelectionBar {
            id: selectionBar
            anchors.bottom: parent.bottom
            width: parent.width
            actions: actionsLayer.actions
        }

        DropArea {
            anchors.fill: parent
            // Not while a page of this chat (a post's thread) lies over the room.
            enabled: !roomState.locked && !(page.router !== null && page.router.currentPath.startsWith("/chat/" + roomState.groupId + "/"))
            onEntered: roomState.dragOverList = true
            onExited: roomState.dragOverList = false
            onDropped: (drop) => {
                roomState.dragOverList = false
                page.filesDropped(drop.urls)
            }
        }

        Loader {
            anchors.fill: parent
            anchors.margins: 12
            active: roomState.dragOverList
            sourceComponent: DropOverlay {}
        }
    }

    Column {
        id: bottomBar
        anchors.bottom: parent.bottom
        width: parent.width

        Text {
            objectName: "lockNotice"
            visible: roomState.lockNotice !== ""
            width: parent.width
            topPadding: 12
            bottomPadding: 12
            horizontalAlignment: Text.AlignHCenter
            text: roomState.lockNotice
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(13)
            color: AppTheme.alpha(AppTheme.textPrimary, 0.45)
        }

        Item {
            visible: roomState.newTopicButtonShown
            width: parent.width
            height: 56
            Rectangle {
                objectName: "newTopicButton"
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                anchors.topMargin: 8
                anchors.bottomMargin: 8
                radius: AppTheme.buttonRadius
                color: AppTheme.brand
                Row {
                    anchors.centerIn: parent
                    spacing: 6
                    AppIcon { name: "plus"; size: 18; color: AppTheme.onBrand; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        text: "Chủ đề mới"
                        textFormat: Text.PlainText
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.titleSmall.size
                        font.weight: Font.DemiBold
                        color: AppTheme.onBrand
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: roomState.newTopicOpen = true
                }
            }
        }

        UploadBanner {
            width: parent.width
            queue: attachments.queue
            visible: roomState.composerShown && attachments.queue !== null && attachments.queue.busy
        }
        PendingAttachments {
            width: parent.width
            attachments: attachments
        }
        ComposerSlot {
            id: composerSlot
            objectName: "composerSlot"
            width: parent.width
            active: roomState.composerShown && !roomState.newTopicButtonShown
            room: roomState
            actions: rowActions
            sourceComponent: page.composer
            ComposerDropTarget { anchors.fill: parent; attachments: attachments }
        }
    }

    RecordingBar {
        x: 0
        y: bottomBar.y + composerSlot.y
        width: parent.width
        height: Math.max(64, composerSlot.height)
        voice: attachments.voice
        visible: attachments.voice.recording && composerSlot.active
    }

    Loader {
        id: forwardDialog
        active: false
        sourceComponent: ForwardMessageDialog {}
        function dialog(): ForwardMessageDialog { active = true; return item as ForwardMessageDialog }
    }
    Connections {
        target: actionsLayer.actions
        function onForwardRequested(message) { forwardDialog.dialog().show(message, roomState.groupId) }
    }

    RoomActionsLayer {
        id: actionsLayer
        room: roomState
        rowActions: rowActions
        list: messageList
        router: page.router
        wide: page.wide
    }
}
