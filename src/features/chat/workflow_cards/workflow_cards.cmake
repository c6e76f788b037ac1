# Workflow cards in chat: what each card shows (pure functions of the message, in the library) and
# their views with the action bars that answer them (in the QML module).
target_sources(kestrovane_chat PRIVATE
  workflow_cards/card_view.h workflow_cards/workflow_card_view.cpp
  workflow_cards/card_kit.h workflow_cards/card_kit.cpp
  workflow_cards/card_icons.h workflow_cards/card_icons.cpp
  workflow_cards/task_cards.cpp workflow_cards/deadline_cards.cpp
  workflow_cards/leave_range.h workflow_cards/leave_cards.cpp
  workflow_cards/duty_cards.cpp
  workflow_cards/calendar_texts.h workflow_cards/calendar_card.cpp
)
target_sources(kestrovane_chat_qml PRIVATE
  workflow_cards/workflow_card_item.h workflow_cards/workflow_card_item.cpp
  workflow_cards/card_action_bar.h workflow_cards/card_action_bar.cpp
  workflow_cards/deadline_action_bar.h workflow_cards/deadline_action_bar.cpp
  workflow_cards/leave_action_bar.h workflow_cards/leave_action_bar.cpp
  workflow_cards/duty_action_bar.h workflow_cards/duty_action_bar.cpp
)
target_include_directories(kestrovane_chat_qml PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/workflow_cards")
qt_target_qml_sources(kestrovane_chat_qml QML_FILES
  workflow_cards/CardBubble.qml
  workflow_cards/ActionCard.qml
  workflow_cards/CardGlyph.qml
  workflow_cards/CardChip.qml
  workflow_cards/QuoteBox.qml
  workflow_cards/DocRow.qml
  workflow_cards/CardButton.qml
  workflow_cards/CardBarView.qml
  workflow_cards/LeaveRejectDialog.qml
)
