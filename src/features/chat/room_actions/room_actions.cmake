# The actions on a room's messages: the hover bar, the right-click and link menus, the action sheet,
# the multi-selection and its copy, the user popup, and the reaction list, seen-by, edit history and
# text views. Included by the chat feature's list.
target_sources(kestrovane_chat PRIVATE
  room_actions/message_action_items.h room_actions/message_action_items.cpp
  room_actions/room_actions.h room_actions/room_actions.cpp
  room_actions/user_actions.h room_actions/user_actions.cpp
  room_actions/reaction_list.h room_actions/reaction_list.cpp
  room_actions/seen_by.h room_actions/seen_by.cpp
  room_actions/edit_history_state.h room_actions/edit_history_state.cpp
)
target_sources(kestrovane_chat_qml PRIVATE room_actions/room_actions_views.h
  room_actions/speech_bubble_item.h room_actions/speech_bubble_item.cpp)
target_include_directories(kestrovane_chat_qml PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/room_actions")
qt_target_qml_sources(kestrovane_chat_qml QML_FILES
  room_actions/RoomActionsLayer.qml
  room_actions/ActionMenu.qml
  room_actions/HoverBar.qml
  room_actions/HoverBarButton.qml
  room_actions/SelectionBar.qml
  room_actions/ActionSheetContent.qml
  room_actions/UserActionsPopup.qml
  room_actions/ReactionListContent.qml
  room_actions/SeenByContent.qml
  room_actions/EditHistoryContent.qml
  room_actions/MessageTextPage.qml
)
