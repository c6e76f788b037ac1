# Task attachments and their viewers: the kinds, upload types, media entries and comment attachment lists
# (library); the attachments section with its add menu, drop zone and download buttons, a comment's
# attachments, and the in-app HTML viewer ("/tasks/:taskId/view-html", "/view-html") (Kestrovane.Tasks).
target_sources(kestrovane_tasks PRIVATE
  attachments/attachment_kinds.h attachments/attachment_kinds.cpp
  attachments/attachment_services.h attachments/attachment_services.cpp
  attachments/attachment_cards.h attachments/attachment_cards.cpp
  attachments/task_media.h attachments/task_media.cpp
  attachments/comment_attachments.h attachments/comment_attachments.cpp
  attachments/html_view_text.h attachments/html_view_text.cpp
)
target_sources(kestrovane_tasks_qml PRIVATE
  attachments/attachment_download.h attachments/attachment_download.cpp
  attachments/task_attachments_state.h attachments/task_attachments_state.cpp
  attachments/comment_images_state.h attachments/comment_images_state.cpp
  attachments/html_viewer_state.h attachments/html_viewer_state.cpp
  attachments/html_document_view.h attachments/html_document_view.cpp
  attachments/task_media_launcher.h attachments/task_media_launcher.cpp
)
qt_target_qml_sources(kestrovane_tasks_qml QML_FILES
  attachments/AttachmentsBody.qml
  attachments/AttachmentCard.qml
  attachments/AddAttachmentMenu.qml
  attachments/AddMenuItem.qml
  attachments/AttachmentPickers.qml
  attachments/LinkDialog.qml
  attachments/DownloadButton.qml
  attachments/ProgressRing.qml
  attachments/CommentImages.qml
  attachments/CommentThumb.qml
  attachments/CommentVideoTile.qml
  attachments/CommentFileCard.qml
  attachments/TaskHtmlViewerPage.qml
)
target_include_directories(kestrovane_tasks_qml PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/attachments")
