# The task list screens: the tile texts and cluster geometry (library), the list's page state and the
# "/tasks" branch page with its wide and narrow layouts (Kestrovane.Tasks).
target_sources(kestrovane_tasks PRIVATE list/task_tile_view.h list/task_tile_view.cpp)
target_sources(kestrovane_tasks_qml PRIVATE list/task_list_views.h list/task_list_views.cpp
  list/task_tile_card.h list/task_tile_card.cpp)
qt_target_qml_sources(kestrovane_tasks_qml QML_FILES
  list/TasksPage.qml
  list/TasksDesktopView.qml
  list/TasksMobileView.qml
  list/TaskStatusTabs.qml
  list/TaskTile.qml
  list/CreateTaskButton.qml
)
target_include_directories(kestrovane_tasks_qml PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/list")
