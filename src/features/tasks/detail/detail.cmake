# The task detail screen: the header's derived values and the fixed texts (library), the page state and
# the "/tasks/:taskId" page with its section blocks, status controls and activity log (Kestrovane.Tasks).
# PropertiesSlot, DeadlineSlot, SubtaskRows, AttachmentsSection and CommentsSlot are the places the
# properties grid, the deadline area, the subtask rows, the attachments and the comments fill.
target_sources(kestrovane_tasks PRIVATE
  detail/task_detail_header.h detail/task_detail_header.cpp
  detail/task_detail_texts.h detail/task_detail_texts.cpp
)
target_sources(kestrovane_tasks_qml PRIVATE detail/task_detail_state.h detail/task_detail_state.cpp)
qt_target_qml_sources(kestrovane_tasks_qml QML_FILES
  detail/TaskDetailPage.qml
  detail/TaskDetailBody.qml
  detail/StatusActionLabelButton.qml
  detail/RoundIconButton.qml
  detail/TaskMenuButton.qml
  detail/TaskMenu.qml
  detail/DescriptionCard.qml
  detail/SectionCard.qml
  detail/SectionCount.qml
  detail/CollapsibleSection.qml
  detail/DetailSection.qml
  detail/SectionHeader.qml
  detail/StatusPill.qml
  detail/PriorityPill.qml
  detail/BtnSpinner.qml
  detail/AddSubtaskButton.qml
  detail/SubtasksSection.qml
  detail/SubtaskRows.qml
  detail/AttachmentsSection.qml
  detail/PropertiesSlot.qml
  detail/DeadlineSlot.qml
  detail/CommentsSlot.qml
  detail/ActivityLog.qml
)
target_include_directories(kestrovane_tasks_qml PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/detail")
