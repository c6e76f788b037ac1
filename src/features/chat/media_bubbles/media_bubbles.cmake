# Pictures and videos in bubbles: widths, decode widths and grid layouts (media_layout), the seam the
# media feature fills to open its window on a tapped item, and the bodies the bubble box loads.
target_sources(kestrovane_chat PRIVATE
  media_bubbles/media_layout.h media_bubbles/media_layout.cpp
  media_bubbles/chat_media_opener.h media_bubbles/chat_media_opener.cpp
)
target_sources(kestrovane_chat_qml PRIVATE media_bubbles/media_bubbles_kit.h media_bubbles/media_bubbles_kit.cpp)
target_include_directories(kestrovane_chat_qml PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/media_bubbles")
qt_target_qml_sources(kestrovane_chat_qml QML_FILES
  media_bubbles/ImageBody.qml
  media_bubbles/ImageGridBody.qml
  media_bubbles/VideoBody.qml
  media_bubbles/VideoThumbnail.qml
  media_bubbles/MediaCaption.qml
  media_bubbles/FloatingReactions.qml
)
