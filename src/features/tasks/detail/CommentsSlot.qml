import QtQuick
import QtQuick.Window
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Views
import Kestrovane.Tasks

// The comments: on wide windows the comments card inside the comment drop zone, on narrow ones a divider
// and the list under its own header. While it is shown, comments that arrive mark the task read again, so
// that they never count as unread for the task on screen.
Item {
    id: slot
    required property TaskDetailState detail
    property AppRouter router
    readonly property bool wide: Kit.isWideLayout(Window.width)
    readonly property TaskCommentsNotifier thread: commentsWatch.value
    objectName: "commentsSlot"
    implicitHeight: wide ? zone.implicitHeight : narrow.implicitHeight

    TaskCommentsWatch { id: commentsWatch; taskId: slot.detail.taskId }
    Connections {
        target: commentsWatch
        function onGrew() { slot.detail.markRead() }
    }

    CommentDropZone {
        id: zone
        visible: slot.wide
        width: parent.width
        taskId: slot.detail.taskId
        SectionCard {
            objectName: "commentsCard"
            width: parent.width
            height: implicitHeight
            icon: "forum"
            title: "Bình luận"
            count: slot.thread && slot.thread.state === TaskCommentsNotifier.Loaded ? slot.thread.count : -1
            CommentList {
                width: parent.width
                taskId: slot.detail.taskId
                showHeader: false
                router: slot.router
            }
        }
    }
    Column {
        id: narrow
        visible: !slot.wide
        width: parent.width
        spacing: 12
        Rectangle { width: parent.width; height: 1; color: AppTheme.divider }
        CommentList {
            width: parent.width
            taskId: slot.detail.taskId
            visible: !slot.wide
            router: slot.router
        }
    }
}
