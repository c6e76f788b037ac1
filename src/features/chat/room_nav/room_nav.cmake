# The room's navigation: older pages, the jump-to-latest button, following new messages, jumps with
# their highlight, the pinned banner and the in-chat search. Included by the chat feature's list.
target_sources(kestrovane_chat PRIVATE
  room_nav/in_chat_search.h room_nav/in_chat_search.cpp
  room_nav/pinned_banner.h room_nav/pinned_banner.cpp
  room_nav/room_navigator.h room_nav/room_navigator.cpp
)
target_sources(kestrovane_chat_qml PRIVATE room_nav/room_nav_views.h)
qt_target_qml_sources(kestrovane_chat_qml QML_FILES
  room_nav/ListNavigation.qml
  room_nav/RowTint.qml
  room_nav/JumpToLatestButton.qml
  room_nav/PinnedBannerBar.qml
  room_nav/InChatSearchBar.qml
  room_nav/SearchHeaderButton.qml
)
target_include_directories(kestrovane_chat_qml PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/room_nav")
