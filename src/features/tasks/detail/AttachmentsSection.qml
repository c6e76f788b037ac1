import QtQuick
import Kestrovane.Theme
import Kestrovane.Tasks

// Slot: "Tài liệu đính kèm" with the count of loaded attachments. The attachments body, its drop zone and
// the add menu fill its content and `trailing`.
DetailSection {
    id: section
    required property TaskDetailState detail
    objectName: "attachmentsSection"
    icon: "paperclip"
    title: "Tài liệu đính kèm"
    count: detail.attachmentCount
    AppText {
        objectName: "attachmentsPlaceholder"
        color: AppTheme.textSecondary
        text: section.detail.attachmentCount === 0 ? "Chưa có tài liệu đính kèm" : ""
    }
}
