# Channel and topic posts as cards: the post's HTML clean-up (post_html), its grid, sizes and thread
# preview (post_layout), the views' helper and the card's views.
target_sources(kestrovane_chat PRIVATE
  post_card/post_html.h post_card/post_html.cpp
  post_card/post_layout.h post_card/post_layout.cpp
)
target_sources(kestrovane_chat_qml PRIVATE post_card/post_cards_kit.h post_card/post_cards_kit.cpp)
target_include_directories(kestrovane_chat_qml PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/post_card")
qt_target_qml_sources(kestrovane_chat_qml QML_FILES
  post_card/PostCard.qml
  post_card/PostCardRow.qml
  post_card/PostContent.qml
  post_card/PostImageGrid.qml
  post_card/PostThread.qml
  post_card/PostComment.qml
)
