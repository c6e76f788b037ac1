# Forwarding a message to other chats (the copy's one format, the targets, the dialog) and the pinned
# messages dialog (pinned/), which the chat room and the group info page open. Included by the chat
# feature's list.
target_sources(kestrovane_chat PRIVATE
  forward/forward_copy.h forward/forward_copy.cpp
  forward/forward_controller.h forward/forward_controller.cpp
  pinned/pinned_preview.h pinned/pinned_preview.cpp
  pinned/pinned_messages_controller.h pinned/pinned_messages_controller.cpp
)
target_sources(kestrovane_chat_qml PRIVATE forward/forward_views.h forward/forward_views.cpp)
target_include_directories(kestrovane_chat_qml PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/forward")
qt_target_qml_sources(kestrovane_chat_qml QML_FILES
  forward/ForwardMessageDialog.qml
  forward/ForwardPreviewBox.qml
  forward/ForwardTargetRow.qml
  pinned/PinnedMessagesDialog.qml
  pinned/PinnedMessageRow.qml
)
