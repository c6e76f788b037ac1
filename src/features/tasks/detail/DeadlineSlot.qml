import QtQuick
import Kestrovane.Tasks

// Slot: the deadline area (the extension banner, the commitment section, the committed members and the
// member reminders); it takes no space when none of them shows.
DeadlineArea {
    id: slot
    required property TaskDetailState detail
    objectName: "deadlineSlot"
    taskId: detail.taskId
    visible: !empty
}
