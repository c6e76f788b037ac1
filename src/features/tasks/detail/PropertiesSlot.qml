import QtQuick
import Kestrovane.Tasks

// Slot: the properties grid (status and priority, due, members, creator, owners).
PropertiesGrid {
    id: slot
    required property TaskDetailState detail
    taskId: detail.taskId
}
