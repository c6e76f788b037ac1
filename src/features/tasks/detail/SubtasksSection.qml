pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// "Công việc cần làm": the subtasks' load states, the empty state, the green progress and the rows.
// SubtaskRows is the slot the subtask rows fill (status buttons, menus, claiming).
DetailSection {
    id: section

    required property TaskDetailState detail
    signal addRequested()
    // "Thêm task con" opens the subtask editor, which writes the new subtask at once.
    onAddRequested: subtaskEditor.open()

    objectName: "subtasksSection"
    icon: "clipboard-list"
    title: "Công việc cần làm"
    count: detail.subtaskCount
    trailing: AddSubtaskButton { onClicked: section.addRequested() }

    Column {
        width: parent ? parent.width : 0
        spacing: 10
        ProgressBar {
            objectName: "subtasksLoading"
            visible: section.detail.subtasksState === TaskDetailState.ListLoading
            width: parent.width
            indeterminate: true
        }
        AppText {
            objectName: "subtasksError"
            visible: section.detail.subtasksState === TaskDetailState.ListError
            color: AppTheme.error
            text: "Không tải được task con"
        }
        Column {
            objectName: "subtasksEmpty"
            visible: section.detail.subtasksState === TaskDetailState.ListData && section.detail.subtaskCount === 0
            width: parent.width
            spacing: 8
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 56; height: 56; radius: 28
                color: AppTheme.alpha(TaskColors.accent, 0.10)
                AppIcon { anchors.centerIn: parent; name: "clipboard-list"; size: 26; color: TaskColors.accent }
            }
            AppText {
                anchors.horizontalCenter: parent.horizontalCenter
                role: AppTheme.titleSmall
                font.weight: Font.Bold
                text: "Chưa có công việc con"
            }
            AppText {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(300, parent.width)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: AppTheme.textSecondary
                text: "Chia nhỏ nhiệm vụ giúp bạn dễ theo dõi, quản lý và hoàn thành tiến độ nhanh hơn."
            }
            AddSubtaskButton {
                anchors.horizontalCenter: parent.horizontalCenter
                outlined: true
                onClicked: section.addRequested()
            }
        }
        Rectangle {
            objectName: "subtasksProgress"
            visible: section.detail.subtaskCount > 0
            width: parent.width
            height: 6
            radius: 3
            color: AppTheme.alpha(TaskColors.accent, 0.15)
            Rectangle {
                width: parent.width * section.detail.subtaskProgress
                height: parent.height
                radius: 3
                color: TaskColors.accent
            }
        }
        SubtaskRows {
            visible: section.detail.subtaskCount > 0
            width: parent.width
            detail: section.detail
        }
        SubtaskEditorLauncher {
            id: subtaskEditor
            taskId: section.detail.taskId
        }
    }
}
