import QtQuick
import Kestrovane.Tasks

// Slot: the subtask rows of "Công việc cần làm" with their status buttons, claiming, editing and deleting.
SubtaskList {
    id: rows
    required property TaskDetailState detail
    objectName: "subtaskRows"
    taskId: detail.taskId
}
