pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat
import Kestrovane.Topics

// One post of a topic group or notification channel: the post, its comments oldest first, and the
// comment composer. Pushed by the chat room ("/chat/<group>/topic/<post>", the post as the route's
// value), or shown beside the chat in the wide pane with a close button.
Rectangle {
    id: page

    property var router
    property var routeArgs: ({})
    property var routeExtra
    readonly property bool closable: routeArgs ? routeArgs.showClose === true : false
    readonly property TopicThread thread: threadState

    objectName: "topicDetailPage"
    color: AppTheme.dark ? AppTheme.surface : AppTheme.pageBackground

    TopicThread {
        id: threadState
        groupId: page.routeArgs && page.routeArgs.groupId ? String(page.routeArgs.groupId) : ""
        post: page.routeArgs && page.routeArgs.topic ? page.routeArgs.topic : page.routeExtra
        postId: page.routeArgs && page.routeArgs.postId ? String(page.routeArgs.postId) : ""
        onFocusComposerRequested: composer.focusField()
        onTextReplaced: (text, caret) => composer.replaceText(text, caret)
        onScrollToBottomRequested: bottomTimer.restart()
        onScrollToCommentRequested: (id) => list.toComment(id)
    }
    TopicDetailWatch { id: topicWatch }
    SelectedChatWatch { id: selectedWatch }

    // A tap on another member's avatar (the post's or a comment's) opens the user popup, as in the chat.
    UserActionsState { id: users; groupId: threadState.groupId }
    UserActionsPopup {
        id: userPopup
        property var message
        users: users
        onChosen: (id) => users.choose(id, message)
    }
    function openUser(message, scenePos) {
        if (!users.opensFor(message))
            return
        userPopup.message = message
        userPopup.show(scenePos)
    }
    Connections {
        target: users
        function onToast(message, error) {
            if (error)
                ToastController.showAppError(message)
            else
                ToastController.showAppInfo(message)
        }
        function onDirectChatReady(groupId) {
            if (page.closable && selectedWatch.value)
                selectedWatch.value.select(groupId)
            else if (page.router)
                page.router.push("/chat/" + groupId)
        }
    }

    // After the next frame, when the sent comment has its row.
    Timer { id: bottomTimer; interval: 0; onTriggered: list.toBottom() }

    function close() {
        if (page.closable) {
            if (topicWatch.value)
                topicWatch.value.close()
        } else if (page.router && page.router.canPop) {
            page.router.pop()
        }
    }

    function openSheet(messageId) {
        const sheet = Sheets.showAdaptiveSheet(page, sheetContent,
            { showDragHandle: true, useSafeArea: true, isScrollControlled: true, dialogMaxWidth: 360 },
            function (value) {
                if (typeof value === "string")
                    threadState.runSheetAnswer(messageId, value)
            })
        if (sheet && sheet.contentRoot) {
            const c = sheet.contentRoot as ActionSheetContent
            const entries = threadState.menuEntries(messageId)
            c.reactions = threadState.sheetReactions()
            c.reactionsShown = entries.indexOf("react") >= 0
            c.entries = threadState.sheetEntries(messageId)
        }
    }

    function openAttach() {
        if (Kit.isWideLayout(page.Window.width > 0 ? page.Window.width : page.width)) {
            threadState.pickFiles(false)
            return
        }
        const sheet = Sheets.showAdaptiveSheet(page, sheetContent, { showDragHandle: true },
            function (value) {
                if (value === "media")
                    threadState.pickFiles(true)
                else if (value === "file")
                    threadState.pickFiles(false)
            })
        if (sheet && sheet.contentRoot) {
            const c = sheet.contentRoot as ActionSheetContent
            c.reactionsShown = false
            c.entries = [{ id: "media", label: "Ảnh & Video — Chọn từ thư viện máy", icon: "image", danger: false },
                         { id: "file", label: "Tệp bất kỳ — Tài liệu, âm thanh, v.v. — tối đa 100 MB", icon: "paperclip", danger: false }]
        }
    }

    function confirmDelete(id) {
        DialogController.showAppConfirm("Xoá", "Bình luận này sẽ bị xoá hẳn và không thể khôi phục. Bạn có chắc chắn?",
                                         "Xoá bình luận", { destructive: true, icon: "delete" },
                                         function (confirmed) { if (confirmed) threadState.deleteComment(id) })
    }

    Component { id: sheetContent; ActionSheetContent {} }
    ImageViewer { id: viewer }

    Rectangle {
        id: bar
        width: parent.width
        height: 56
        color: page.color
        TopicIconButton {
            id: leading
            objectName: "topicBackButton"
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            icon: page.closable ? "close" : "arrow-left"
            iconSize: 22
            tint: AppTheme.textPrimary
            tip: page.closable ? "Đóng" : "Quay lại"
            onActivated: page.close()
        }
        Text {
            objectName: "topicTitle"
            anchors.left: leading.right
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: threadState.title
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.titleLarge.size
            font.bold: true
            color: AppTheme.textPrimary
        }
    }

    Flickable {
        id: list
        objectName: "topicList"
        anchors.top: bar.bottom
        anchors.bottom: bottomPart.top
        width: parent.width
        contentHeight: content.implicitHeight + 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        function toBottom() {
            scroller.to = Math.max(0, contentHeight - height)
            scroller.restart()
        }
        function toComment(id) {
            for (let i = 0; i < comments.count; ++i) {
                const row = comments.itemAt(i) as TopicCommentItem
                if (row && row.item.id === id) {
                    const y = row.mapToItem(content, 0, 0).y + content.y
                    scroller.to = Math.max(0, Math.min(y - height * 0.25, contentHeight - height))
                    scroller.restart()
                    return
                }
            }
        }
        NumberAnimation { id: scroller; target: list; property: "contentY"; duration: 350; easing.type: Easing.InOutQuad }
        FocusInView { flickable: list }

        Column {
            id: content
            x: 12
            y: 12
            width: list.width - 24
            spacing: 12

            TopicRootCard {
                width: content.width
                item: threadState.root
                thread: threadState
                router: page.router
                onMenuRequested: page.openSheet(threadState.root.id)
                onAvatarTapped: (scenePos) => page.openUser(threadState.root.message, scenePos)
                onImageOpened: (u) => { viewer.source = u; viewer.open() }
            }
            Row {
                objectName: "topicCountHeader"
                visible: threadState.commentCount > 0
                width: content.width
                spacing: 8
                Text {
                    id: countText
                    text: "Bình luận (" + threadState.commentCount + ")"
                    textFormat: Text.PlainText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.scaled(13)
                    font.bold: true
                    color: AppTheme.textPrimary
                }
                Rectangle {
                    width: content.width - countText.width - 8
                    height: 1
                    anchors.verticalCenter: countText.verticalCenter
                    color: AppTheme.divider
                }
            }
            Repeater {
                id: comments
                model: threadState.comments
                delegate: TopicCommentItem {
                    id: commentItem
                    width: content.width
                    thread: threadState
                    router: page.router
                    onDeleteRequested: (id) => page.confirmDelete(id)
                    onAvatarTapped: (scenePos) => page.openUser(commentItem.item.message, scenePos)
                    onImageOpened: (u) => { viewer.source = u; viewer.open() }
                }
            }
        }
    }

    Column {
        id: bottomPart
        anchors.bottom: parent.bottom
        width: parent.width
        TopicMentionList { width: bottomPart.width; thread: threadState }
        TopicBanners { width: bottomPart.width; thread: threadState }
        TopicComposer {
            id: composer
            width: bottomPart.width
            thread: threadState
            onAttachRequested: page.openAttach()
        }
    }

    // Files dropped anywhere on the thread are the comment's: without this a drop on the comments
    // went through to the chat room under the page and was sent there.
    DropArea {
        anchors.fill: parent
        z: -1
        onEntered: composer.dragOver = true
        onExited: composer.dragOver = false
        onDropped: (drop) => {
            composer.dragOver = false
            if (drop.urls.length > 0)
                threadState.addDroppedFiles(drop.urls)
        }
    }
}
