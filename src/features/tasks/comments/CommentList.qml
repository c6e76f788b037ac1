pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Views
import Kestrovane.Tasks

// A task's comment thread: the newest ten comments and "Xem thêm" for ten older ones at a time, each
// with its quote, author, time, text and actions. A jump to a quoted comment shows enough of the thread
// to reach it, scrolls the page to it and lights it up for a moment.
Column {
    id: list

    required property string taskId
    property bool showHeader: true
    property AppRouter router
    readonly property TaskCommentsNotifier thread: watch.value
    readonly property int loadState: thread ? thread.state : TaskCommentsNotifier.Loading
    readonly property int count: thread ? thread.count : 0

    objectName: "commentList"
    spacing: 8

    TaskCommentsWatch { id: watch; taskId: list.taskId }
    EditingCommentWatch { id: editingWatch; taskId: list.taskId }
    ReplyingCommentWatch { id: replyingWatch; taskId: list.taskId }
    CommentThreadWindow { id: window; thread: list.thread }

    function reply(commentId) {
        if (editingWatch.value) editingWatch.value.clear()
        if (replyingWatch.value) replyingWatch.value.setFrom(list.thread, commentId)
    }
    function edit(commentId) {
        if (replyingWatch.value) replyingWatch.value.clear()
        if (editingWatch.value) editingWatch.value.setFrom(list.thread, commentId)
    }
    function jump(commentId) {
        const row = window.jumpTo(commentId)
        if (row < 0)
            return
        afterLayout.row = row
        afterLayout.restart()
    }
    // The rows a jump revealed exist after the next layout.
    Timer {
        id: afterLayout
        property int row: -1
        interval: 0
        onTriggered: list.scrollToRow(row)
    }
    // Brings the row to a quarter of the enclosing page's height.
    function scrollToRow(row) {
        const item = rows.itemAtIndex(row)
        let flick = list.parent
        while (flick && !(flick instanceof Flickable))
            flick = flick.parent
        if (!item || !flick)
            return
        const y = item.mapToItem(flick.contentItem, 0, 0).y - flick.height * 0.25
        scroll.target = flick
        scroll.to = Math.max(0, Math.min(y, flick.contentHeight - flick.height))
        scroll.restart()
    }
    NumberAnimation {
        id: scroll
        property: "contentY"
        duration: 350
        easing.type: Easing.InOutQuad
    }

    SectionHeader {
        objectName: "commentListHeader"
        visible: list.showHeader
        icon: "forum"
        title: list.loadState === TaskCommentsNotifier.Loaded && list.count > 0 ? "Bình luận (" + list.count + ")" : "Bình luận"
    }
    ProgressBar {
        objectName: "commentsLoading"
        visible: list.loadState === TaskCommentsNotifier.Loading
        width: parent.width
        height: 3
        indeterminate: true
    }
    AppText {
        objectName: "commentsError"
        visible: list.loadState === TaskCommentsNotifier.Failed
        role: AppTheme.bodySmall
        color: AppTheme.textSecondary
        text: "Không tải được bình luận"
    }
    AppText {
        objectName: "commentsEmpty"
        visible: list.loadState === TaskCommentsNotifier.Loaded && list.count === 0
        role: AppTheme.bodySmall
        color: AppTheme.textSecondary
        text: "Chưa có bình luận"
    }
    Item {
        id: more
        objectName: "commentsMore"
        visible: list.loadState === TaskCommentsNotifier.Loaded && window.hiddenCount > 0
        width: moreLabel.x + moreLabel.implicitWidth + 8
        height: 32
        AppIcon { x: 4; name: "chevron-up"; size: 18; color: TaskColors.accent; anchors.verticalCenter: parent.verticalCenter }
        AppText {
            id: moreLabel
            objectName: "commentsMoreLabel"
            x: 26
            anchors.verticalCenter: parent.verticalCenter
            role: AppTheme.labelLarge
            color: TaskColors.accent
            text: "Xem thêm (" + window.hiddenCount + " bình luận cũ hơn)"
        }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: window.showMore() }
        FocusableArea { anchors.fill: parent; name: moreLabel.text; onActivated: window.showMore() }
    }
    ListView {
        id: rows
        objectName: "commentRows"
        visible: list.loadState === TaskCommentsNotifier.Loaded
        width: parent.width
        height: contentHeight
        interactive: false
        // An invisible list (the other width's) builds no rows.
        model: list.visible ? window : null
        delegate: CommentItem {
            width: rows.width
            thread: list.thread
            dialogHost: list
            highlighted: window.highlightedId === commentId
            onReplyRequested: (id) => list.reply(id)
            onEditRequested: (id) => list.edit(id)
            onJumpRequested: (id) => list.jump(id)
        }
    }
}
