# Attachments: what picks, drops and pastes bring into a room, the per-group upload queue that sends
# images, files, videos, zipped folders and voice clips one job at a time, the voice recorder and the
# clip player; their views (pending thumbnails and chips, confirm dialog, attach menu, upload banner,
# recording bar) in Kestrovane.Chat.
find_package(Qt6 REQUIRED COMPONENTS Multimedia DBus)
target_sources(kestrovane_chat PRIVATE
  attachments/attachment_rules.h attachments/attachment_rules.cpp
  attachments/attachment_intake.h attachments/attachment_intake.cpp
  attachments/chat_upload_queue.h attachments/chat_upload_queue.cpp attachments/chat_upload_queue_clips.cpp
  attachments/composer_pending.cpp
  attachments/audio_recorder_service.h attachments/audio_recorder_service.cpp
  attachments/voice_recording.h attachments/voice_recording.cpp
  attachments/voice_clip_player.h attachments/voice_clip_player.cpp
  attachments/room_attachments.h attachments/room_attachments.cpp attachments/room_attachments_paste.cpp
)
target_link_libraries(kestrovane_chat PUBLIC Qt6::Multimedia)
target_sources(kestrovane_chat_qml PRIVATE
  attachments/room_attachments_item.h attachments/room_attachments_item.cpp attachments/attachment_view_types.h
  attachments/portal_file_picker.h attachments/portal_file_picker.cpp
)
target_link_libraries(kestrovane_chat_qml PRIVATE Qt6::DBus)
qt_target_qml_sources(kestrovane_chat_qml QML_FILES
  attachments/PendingAttachments.qml
  attachments/AttachmentSeams.qml
  attachments/ComposerFieldMenu.qml
  attachments/ComposerDropTarget.qml
  attachments/FileChip.qml
  attachments/PastedImagePreview.qml
  attachments/FileConfirmDialog.qml
  attachments/AttachMenu.qml
  attachments/UploadBanner.qml
  attachments/RecordingBar.qml
  attachments/RecordingDot.qml
)
target_include_directories(kestrovane_chat_qml PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/attachments")
