import QtQuick
import Kestrovane.Views
import Kestrovane.Tasks

// "Tài liệu đính kèm" with the count of loaded attachments: the "Thêm" menu as its header action and the
// attachments body, which takes dropped files, as its content. The in-app HTML viewer is pushed on the
// page's router.
DetailSection {
    id: section
    required property TaskDetailState detail
    property AppRouter router
    objectName: "attachmentsSection"
    icon: "paperclip"
    title: "Tài liệu đính kèm"
    count: sectionState.count

    TaskAttachmentsState {
        id: sectionState
        taskId: section.detail.taskId
        onHtmlViewerRequested: (location) => { if (section.router) section.router.push(location) }
    }
    trailing: AddAttachmentMenu { attachments: sectionState }
    AttachmentsBody { width: parent ? parent.width : 0; attachments: sectionState }
}
