# The comment thread of a task: its records, live list and small per-task holders, the composer's state
# and mention rules (library); the thread, bubbles, composer, history and author card (Kestrovane.Tasks).
target_sources(kestrovane_tasks PRIVATE
  comments/task_comment.h comments/task_comment.cpp
  comments/task_comments_notifier.h comments/task_comments_notifier.cpp
  comments/comment_state_providers.h comments/comment_state_providers.cpp
  comments/comment_mentions.h comments/comment_mentions.cpp
  comments/comment_composer_state.h comments/comment_composer_state.cpp
)
target_sources(kestrovane_tasks PRIVATE comments/comment_author_card.h comments/comment_author_card.cpp)
target_sources(kestrovane_tasks_qml PRIVATE
  comments/views/comment_watches.h
  comments/views/comment_views.h comments/views/comment_views.cpp
)
qt_target_qml_sources(kestrovane_tasks_qml QML_FILES
  comments/CommentList.qml
  comments/CommentItem.qml
  comments/CommentQuote.qml
  comments/CommentAction.qml
  comments/CommentEditHistoryDialog.qml
  comments/CommentUserDialog.qml
  comments/CommentBox.qml
  comments/CommentBanner.qml
  comments/PendingFileThumbnail.qml
  comments/MentionSuggestions.qml
  comments/CommentDropZone.qml
  comments/AttachOptionsMenu.qml
)
target_include_directories(kestrovane_tasks_qml PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/comments/views")
