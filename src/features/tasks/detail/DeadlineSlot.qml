import QtQuick
import Kestrovane.Theme
import Kestrovane.Tasks

// Slot: the deadline area (the extension banner, the commitment section and the member reminders). Its
// frame and title stand here until the area is built.
SectionCard {
    id: slot
    required property TaskDetailState detail
    objectName: "deadlineSlot"
    icon: "clock"
    title: "Hạn chót"
    AppText {
        width: parent.width
        color: AppTheme.textSecondary
        text: slot.detail.task.status === "done" ? "Nhiệm vụ đã hoàn thành" : ""
    }
}
