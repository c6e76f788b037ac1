/*
 * Registers the chat feature's C++ classes with QML through empty structs that stand in for them,
 * which keeps the QML macros out of the classes' own headers. A registered name lets views use the
 * class as a property type and reach its enums. Where a type is marked uncreatable, instantiating
 * it in QML fails with the given text as the error, so such objects have to come from C++.
 */
#pragma once

#include "features/chat/providers/all_groups_notifier.h"
#include "features/chat/providers/chat_drafts.h"
#include "features/chat/providers/chat_groups_model.h"
#include "features/chat/providers/chat_pane.h"
#include "features/chat/providers/group_member_mutes.h"
#include "features/chat/providers/group_read_states.h"
#include "features/chat/providers/messages_notifier.h"
#include "features/chat/bubbles/bubble_dispatch.h"
#include "features/chat/room/chat_room_controller.h"
#include "features/chat/room/chat_row_model.h"
#include "features/chat/room/swipe_reply.h"

#include <QtQml/qqml.h>

namespace kv {

// The chat feature's provider objects as view types: views get them from the watches, never create them.

struct AllGroupsNotifierForeign
{
    // Q_GADGET makes moc process the struct, without which the registration macros below it have
    // no effect.
    Q_GADGET
    QML_FOREIGN(kv::AllGroupsNotifier)
    QML_NAMED_ELEMENT(AllGroupsNotifier)
    QML_UNCREATABLE("Provided by its provider")
};

struct ChatGroupsModelForeign
{
    Q_GADGET
    QML_FOREIGN(kv::ChatGroupsModel)
    QML_NAMED_ELEMENT(ChatGroupsModel)
    QML_UNCREATABLE("Provided by its provider")
};

struct ChatDraftsControllerForeign
{
    Q_GADGET
    QML_FOREIGN(kv::ChatDraftsController)
    QML_NAMED_ELEMENT(ChatDraftsController)
    QML_UNCREATABLE("Provided by its provider")
};

struct ChatDraftAttachmentsControllerForeign
{
    Q_GADGET
    QML_FOREIGN(kv::ChatDraftAttachmentsController)
    QML_NAMED_ELEMENT(ChatDraftAttachmentsController)
    QML_UNCREATABLE("Provided by its provider")
};

struct SelectedChatControllerForeign
{
    Q_GADGET
    QML_FOREIGN(kv::SelectedChatController)
    QML_NAMED_ELEMENT(SelectedChatController)
    QML_UNCREATABLE("Provided by its provider")
};

struct TopicDetailControllerForeign
{
    Q_GADGET
    QML_FOREIGN(kv::TopicDetailController)
    QML_NAMED_ELEMENT(TopicDetailController)
    QML_UNCREATABLE("Provided by its provider")
};

struct ChatInfoOpenControllerForeign
{
    Q_GADGET
    QML_FOREIGN(kv::ChatInfoOpenController)
    QML_NAMED_ELEMENT(ChatInfoOpenController)
    QML_UNCREATABLE("Provided by its provider")
};

struct GroupReadStatesNotifierForeign
{
    Q_GADGET
    QML_FOREIGN(kv::GroupReadStatesNotifier)
    QML_NAMED_ELEMENT(GroupReadStatesNotifier)
    QML_UNCREATABLE("Provided by its provider")
};

struct GroupMemberMutesNotifierForeign
{
    Q_GADGET
    QML_FOREIGN(kv::GroupMemberMutesNotifier)
    QML_NAMED_ELEMENT(GroupMemberMutesNotifier)
    QML_UNCREATABLE("Provided by its provider")
};

struct MessagesNotifierForeign
{
    Q_GADGET
    QML_FOREIGN(kv::MessagesNotifier)
    QML_NAMED_ELEMENT(MessagesNotifier)
    QML_UNCREATABLE("Provided by its provider")
};

// Not tied to a provider: the text shown on a wrong creation names the room page as its maker.
struct ChatRoomControllerForeign
{
    Q_GADGET
    QML_FOREIGN(kv::ChatRoomController)
    QML_NAMED_ELEMENT(ChatRoomController)
    QML_UNCREATABLE("Made by the room page as ChatRoom")
};

// Reached through the room that owns it, not through a watch.
struct ChatRowModelForeign
{
    Q_GADGET
    QML_FOREIGN(kv::ChatRowModel)
    QML_NAMED_ELEMENT(ChatRowModel)
    QML_UNCREATABLE("Owned by its room")
};

// Registered for its enums, so no instance is expected in views.
struct BubbleDispatchForeign
{
    Q_GADGET
    QML_FOREIGN(kv::BubbleDispatch)
    QML_NAMED_ELEMENT(BubbleDispatch)
    QML_UNCREATABLE("Its enums only")
};

// The exception here: without an uncreatable mark views can instantiate it, and its QML name,
// SwipeReplyState, differs from the class name.
struct SwipeReplyForeign
{
    Q_GADGET
    QML_FOREIGN(kv::SwipeReply)
    QML_NAMED_ELEMENT(SwipeReplyState)
};

} // namespace kv
