# The task form ("/tasks/new", "/tasks/<id>/edit"), its save button in the desktop chrome and the subtask
# editor (Kestrovane.Tasks); its state, rules and lists are in the library.
target_sources(kestrovane_tasks_qml PRIVATE form/views/task_form_views.h form/views/task_form_views.cpp)
# "Thêm ảnh" asks the desktop for files through the chat views' file chooser.
target_link_libraries(kestrovane_tasks_qml PUBLIC kestrovane_chat_qml)
qt_target_qml_sources(kestrovane_tasks_qml QML_FILES
  form/TaskFormPage.qml
  form/TaskFormBody.qml
  form/TaskSaveButton.qml
  form/TaskSaveAction.qml
  form/FormLabel.qml
  form/PeopleField.qml
  form/PeopleDropdown.qml
  form/PersonRow.qml
  form/DueCard.qml
  form/DueChipRow.qml
  form/PriorityField.qml
  form/DescriptionField.qml
  form/DescImageThumb.qml
  form/DescImagePreview.qml
  form/SubtaskDraftList.qml
  form/FormIconButton.qml
  form/SubtaskEditor.qml
  form/SubtaskEditorLauncher.qml
)
target_include_directories(kestrovane_tasks_qml PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/form/views")
