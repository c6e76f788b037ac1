pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// Slot: the subtask rows of "Công việc cần làm". For now each row shows its done mark and title; the
// subtask rows with their status buttons, assignee, due and menu replace this file's content.
Column {
    id: rows
    required property TaskDetailState detail
    objectName: "subtaskRows"
    spacing: 6
    Repeater {
        model: rows.detail.subtasks
        delegate: Row {
            id: row
            required property var modelData
            objectName: "subtaskRow"
            spacing: 8
            AppIcon {
                name: row.modelData.done ? "check-circle" : "clock"
                size: 16
                color: row.modelData.done ? TaskColors.accent : AppTheme.onSurfaceVariant
                anchors.verticalCenter: parent.verticalCenter
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                width: rows.width - 24
                elide: Text.ElideRight
                font.strikeout: row.modelData.done
                text: row.modelData.title
            }
        }
    }
}
