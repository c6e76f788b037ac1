# Polls in chat: the poll form (create and edit), the live poll card, the vote sheet with added options
# and the voters sheet. The state and rules are in the chat library; the views in Kestrovane.Chat.
target_sources(kestrovane_chat PRIVATE
  polls/poll_option_pairing.h polls/poll_option_pairing.cpp
  polls/poll_time.h polls/poll_time.cpp
  polls/poll_tally.h polls/poll_tally.cpp
  polls/create_poll_form.h polls/create_poll_form.cpp
  polls/poll_card_model.h polls/poll_card_model.cpp
  polls/poll_vote_session.h polls/poll_vote_session.cpp
)
target_sources(kestrovane_chat_qml PRIVATE polls/poll_views.h polls/poll_views.cpp polls/poll_colors.h polls/poll_colors.cpp)
target_include_directories(kestrovane_chat_qml PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/polls")
set_source_files_properties(polls/PollDialogs.qml polls/AddPollOptionDialog.qml PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
qt_target_qml_sources(kestrovane_chat_qml QML_FILES
  polls/PollCard.qml
  polls/PollOptionBar.qml
  polls/PollVoterAvatars.qml
  polls/PollBadge.qml
  polls/CreatePollDialog.qml
  polls/PollVoteSheet.qml
  polls/PollVotersSheet.qml
  polls/AddPollOptionDialog.qml
  polls/AddPollOptionPopup.qml
  polls/PollDialogs.qml
  polls/PollButton.qml
  polls/PollSectionCaption.qml
  polls/PollGroupCard.qml
  polls/PollSwitchRow.qml
  polls/PollRowButton.qml
)
