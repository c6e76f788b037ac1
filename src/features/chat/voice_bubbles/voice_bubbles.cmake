# Voice clips in bubbles: the waveform, time and seek rules (voice_clip_rules), the clip's state with
# the process-wide one-clip-at-a-time slot, and its view.
target_sources(kestrovane_chat PRIVATE
  voice_bubbles/voice_clip_rules.h voice_bubbles/voice_clip_rules.cpp
  voice_bubbles/voice_clip_state.h voice_bubbles/voice_clip_state.cpp
)
target_sources(kestrovane_chat_qml PRIVATE voice_bubbles/voice_bubble_views.h)
target_include_directories(kestrovane_chat_qml PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/voice_bubbles")
qt_target_qml_sources(kestrovane_chat_qml QML_FILES
  voice_bubbles/VoiceClipBody.qml
)
