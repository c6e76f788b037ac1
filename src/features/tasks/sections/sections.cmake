# The detail page's sections: the subtask rows, the properties card with its member picker, the deadline
# area with its reminder choice, and the extension request sheet (also chat's deadline cards' sheet).
target_sources(kestrovane_tasks PRIVATE
  sections/subtask_rows.h sections/subtask_rows.cpp
  sections/property_changes.h sections/property_changes.cpp
  sections/deadline_texts.h sections/deadline_texts.cpp
)
target_sources(kestrovane_tasks_qml PRIVATE
  sections/task_section_state.h sections/task_section_state.cpp
  sections/extension_request_form.h sections/extension_request_form.cpp
  sections/subtask_list_state.h sections/subtask_list_state.cpp
  sections/member_picker_state.h sections/member_picker_state.cpp
  sections/properties_card_state.h sections/properties_card_state.cpp
  sections/deadline_area_state.h sections/deadline_area_state.cpp
)
qt_target_qml_sources(kestrovane_tasks_qml QML_FILES
  sections/SubtaskList.qml
  sections/SubtaskRow.qml
  sections/PropertiesGrid.qml
  sections/PropertyCell.qml
  sections/AvatarStack.qml
  sections/AddAssigneeButton.qml
  sections/MemberPickerSheet.qml
  sections/DeadlineArea.qml
  sections/OutlineButton.qml
  sections/OutlineButtonLabel.qml
  sections/DueCell.qml
  sections/CreatorCell.qml
  sections/OwnersCell.qml
  sections/RemindMembersSheet.qml
  sections/ExtensionRequestSheet.qml
)
target_include_directories(kestrovane_tasks_qml PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/sections")
