pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import QtQuick.Controls.Basic
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// The detail of one task: the tabs "Chi tiết" and "Nhật ký" with the header actions and the owners' menu
// on the same row, or on a line of their own under the tabs where the row is too narrow for both; under them the details list (title, properties, deadline, the subtask hint, the
// description, subtasks, attachments, comments) or the activity log.
Item {
    id: body

    required property TaskDetailState detail
    property AppRouter router
    property int tab: 0
    readonly property bool wide: Kit.isWideLayout(Window.width)
    signal editRequested()
    signal imageTapped(int index)

    objectName: "taskDetailBody"

    Item {
        id: topRow
        readonly property real sideMargin: body.wide ? 16 : 8
        // The actions go under the tabs when both do not fit on one line with 16 px between them.
        readonly property bool stacked: tabs.width + actions.width + 2 * sideMargin + 16 > width
        objectName: "detailTopRow"
        width: parent.width
        height: stacked ? 52 + 48 : 52
        Row {
            id: tabs
            anchors.left: parent.left
            anchors.leftMargin: topRow.sideMargin
            y: (52 - height) / 2
            spacing: 4
            Repeater {
                model: ["Chi tiết", "Nhật ký"]
                delegate: Item {
                    id: tabItem
                    required property string modelData
                    required property int index
                    readonly property bool current: body.tab === index
                    objectName: "detailTab" + index
                    width: tabLabel.implicitWidth + 24
                    height: 40
                    AppText {
                        id: tabLabel
                        anchors.centerIn: parent
                        role: AppTheme.titleSmall
                        font.weight: tabItem.current ? Font.Bold : Font.Medium
                        color: tabItem.current ? TaskColors.accent : AppTheme.onSurfaceVariant
                        text: tabItem.modelData
                    }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width; height: 2; radius: 1
                        color: TaskColors.accent
                        visible: tabItem.current
                    }
                    MouseArea { anchors.fill: parent; onClicked: body.tab = tabItem.index }
                    FocusableArea { anchors.fill: parent; name: tabItem.modelData; onActivated: body.tab = tabItem.index }
                }
            }
        }
        Row {
            id: actions
            objectName: "headerActions"
            anchors.right: parent.right
            anchors.rightMargin: topRow.sideMargin
            y: topRow.stacked ? 52 + (48 - height) / 2 : (52 - height) / 2
            spacing: 8
            Repeater {
                model: body.detail.actions
                delegate: StatusActionLabelButton {
                    required property var modelData
                    y: 1
                    label: modelData.label
                    primary: modelData.primary
                    enabled: modelData.enabled && !body.detail.busy
                    spinning: body.detail.running === modelData.label
                    onClicked: body.detail.runAction(modelData.label)
                }
            }
            TaskMenuButton {
                visible: body.detail.showMenu
                anchors.verticalCenter: parent.verticalCenter
                enabled: !body.detail.busy
                canEdit: body.detail.menuCanEdit
                onEditRequested: body.editRequested()
                onDeleteRequested: body.detail.deleteTask()
            }
        }
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppTheme.divider }
    }

    Flickable {
        id: details
        objectName: "detailList"
        visible: body.tab === 0
        anchors.top: topRow.bottom
        anchors.bottom: composerZone.top
        width: parent.width
        contentHeight: column.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: AppScrollBar {}
        Column {
            id: column
            readonly property real side: body.wide ? 24 : 16
            x: side
            y: 16
            width: details.width - 2 * side
            spacing: 14

            AppText {
                objectName: "taskTitle"
                width: parent.width
                wrapMode: Text.Wrap
                role: AppTheme.headlineSmall
                font.weight: Font.ExtraBold
                font.strikeout: body.detail.done
                text: body.detail.task.title
            }
            PropertiesSlot { width: parent.width; detail: body.detail }
            DeadlineSlot { width: parent.width; detail: body.detail }
            AppText {
                objectName: "subtaskHint"
                visible: body.detail.hint !== ""
                width: parent.width
                wrapMode: Text.Wrap
                font.italic: true
                font.weight: body.detail.hintStrong ? Font.DemiBold : Font.Normal
                color: body.detail.hintStrong ? TaskColors.accent : AppTheme.textSecondary
                text: body.detail.hint
            }
            DescriptionCard {
                width: parent.width
                detail: body.detail
                onImageTapped: (index) => body.imageTapped(index)
            }
            SubtasksSection { width: parent.width; detail: body.detail }
            AttachmentsSection { width: parent.width; detail: body.detail; router: body.router }
            CommentsSlot { width: parent.width; detail: body.detail; router: body.router }
        }
    }

    // The comment composer, pinned under the details; files dropped on it become its pending files.
    CommentDropZone {
        id: composerZone
        visible: body.tab === 0
        anchors.bottom: parent.bottom
        width: parent.width
        height: visible ? implicitHeight : 0
        taskId: body.detail.taskId
        CommentBox { width: parent.width; taskId: body.detail.taskId }
    }

    Flickable {
        id: activity
        objectName: "activityList"
        visible: body.tab === 1
        anchors.top: topRow.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: log.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: AppScrollBar {}
        ActivityLog {
            id: log
            x: body.wide ? 24 : 16
            y: 16
            width: activity.width - 2 * x
            detail: body.detail
        }
    }
}
