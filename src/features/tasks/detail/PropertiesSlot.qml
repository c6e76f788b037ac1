import QtQuick
import Kestrovane.Tasks

// Slot: the properties grid (status and priority, due, members, creator, owners). Until it is built, the
// card shows the status and priority pills under its title.
SectionCard {
    id: slot
    required property TaskDetailState detail
    objectName: "propertiesSlot"
    icon: "info-outline"
    title: "Thông tin"
    Flow {
        width: parent.width
        spacing: 8
        StatusPill { status: slot.detail.task.status }
        PriorityPill { priority: slot.detail.task.priority }
    }
}
