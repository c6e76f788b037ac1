# File cards in bubbles: names, free destinations and the detail line (file_card_rules), the card's
# state and actions (save as, reveal, extract a zipped folder, open), and its view.
target_sources(kestrovane_chat PRIVATE
  file_bubbles/file_card_rules.h file_bubbles/file_card_rules.cpp
  file_bubbles/file_card_controller.h file_bubbles/file_card_controller.cpp
)
target_sources(kestrovane_chat_qml PRIVATE file_bubbles/file_bubble_views.h file_bubbles/file_bubble_views.cpp)
target_include_directories(kestrovane_chat_qml PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/file_bubbles")
qt_target_qml_sources(kestrovane_chat_qml QML_FILES
  file_bubbles/FileCard.qml
  file_bubbles/FileBody.qml
)
