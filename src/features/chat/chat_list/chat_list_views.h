#pragma once

// The chat list's and the notification channels' view types: their page states, one row's state and
// actions, and the library types they hand to views.

#include "features/chat/chat_list/channels/channels_controller.h"
#include "features/chat/chat_list/chat_list_controller.h"
#include "features/chat/chat_list/chat_row_actions.h"
#include "features/chat/chat_list/chat_row_state.h"
#include "features/chat/chat_list/direct_chat_resolver.h"

#include <QQmlParserStatus>
#include <QQuickItem>
#include <QtQml/qqml.h>

namespace kv {

// The chat list page's state, attached to its window's providers when complete; failures become error
// toasts.
class ChatListState : public kv::ChatListController, public QQmlParserStatus
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ChatListState)
    Q_INTERFACES(QQmlParserStatus)
public:
    explicit ChatListState(QObject *parent = nullptr);
    void classBegin() override {}
    void componentComplete() override;
};

// The notification channels page's state.
class ChannelsState : public kv::ChannelsController, public QQmlParserStatus
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ChannelsState)
    Q_INTERFACES(QQmlParserStatus)
public:
    explicit ChannelsState(QObject *parent = nullptr) : ChannelsController(parent) {}
    void classBegin() override {}
    void componentComplete() override;
};

// One chat row's state (`group` set by the row).
class ChatRowInfo : public kv::ChatRowState, public QQmlParserStatus
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ChatRowInfo)
    Q_INTERFACES(QQmlParserStatus)
public:
    explicit ChatRowInfo(QObject *parent = nullptr) : ChatRowState(parent) {}
    void classBegin() override {}
    void componentComplete() override;
};

// One chat row's pin and mute actions, with their toasts; muting asks how long first.
class ChatRowCommands : public kv::ChatRowActions, public QQmlParserStatus
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ChatRowCommands)
    Q_INTERFACES(QQmlParserStatus)
public:
    explicit ChatRowCommands(QObject *parent = nullptr);
    void classBegin() override {}
    void componentComplete() override;

    // Muted: turns notifications back on. Otherwise asks for how long over `context`, then mutes.
    Q_INVOKABLE void toggleMute(QQuickItem *context, const QString &groupId, bool muted);

private:
    QCoro::Task<> askAndMute(QPointer<QQuickItem> context, QString groupId);
};

struct ChatRowsModelForeign
{
    Q_GADGET
    QML_FOREIGN(kv::ChatRowsModel)
    QML_NAMED_ELEMENT(ChatRowsModel)
    QML_UNCREATABLE("Made by its page state")
};

struct ChatMembersModelForeign
{
    Q_GADGET
    QML_FOREIGN(kv::ChatMembersModel)
    QML_NAMED_ELEMENT(ChatMembersModel)
    QML_UNCREATABLE("Made by its page state")
};

struct ChannelRowsModelForeign
{
    Q_GADGET
    QML_FOREIGN(kv::ChannelRowsModel)
    QML_NAMED_ELEMENT(ChannelRowsModel)
    QML_UNCREATABLE("Made by its page state")
};

struct ChannelRowKindForeign
{
    Q_GADGET
    QML_FOREIGN(kv::ChannelRowKind)
    QML_NAMED_ELEMENT(ChannelRowKind)
    QML_UNCREATABLE("Only its enum is used")
};

struct ChatListShownForeign
{
    Q_GADGET
    QML_FOREIGN(kv::ChatListShown)
    QML_NAMED_ELEMENT(ChatListShown)
    QML_UNCREATABLE("Only its enum is used")
};

struct ChatFilterForeign
{
    Q_GADGET
    QML_FOREIGN(kv::ChatFilterKind)
    QML_NAMED_ELEMENT(ChatFilter)
    QML_UNCREATABLE("Only its enum is used")
};

struct PaneListControllerForeign
{
    Q_GADGET
    QML_FOREIGN(kv::PaneListController)
    QML_NAMED_ELEMENT(PaneListController)
    QML_UNCREATABLE("The base of the list pages' states")
};

struct ChatListControllerForeign
{
    Q_GADGET
    QML_FOREIGN(kv::ChatListController)
    QML_NAMED_ELEMENT(ChatListController)
    QML_UNCREATABLE("Declared as ChatListState")
};

struct ChannelsControllerForeign
{
    Q_GADGET
    QML_FOREIGN(kv::ChannelsController)
    QML_NAMED_ELEMENT(ChannelsController)
    QML_UNCREATABLE("Declared as ChannelsState")
};

struct ChatRowStateForeign
{
    Q_GADGET
    QML_FOREIGN(kv::ChatRowState)
    QML_NAMED_ELEMENT(ChatRowState)
    QML_UNCREATABLE("Declared as ChatRowInfo")
};

struct ChatRowActionsForeign
{
    Q_GADGET
    QML_FOREIGN(kv::ChatRowActions)
    QML_NAMED_ELEMENT(ChatRowActions)
    QML_UNCREATABLE("Declared as ChatRowCommands")
};

struct DirectChatResolverForeign
{
    Q_GADGET
    QML_FOREIGN(kv::DirectChatResolver)
    QML_NAMED_ELEMENT(DirectChatResolver)
    QML_UNCREATABLE("Provided by its provider")
};

// One entry of the group list as a view value (`groupWithPreview`).
struct GroupWithPreviewForeign
{
    Q_GADGET
    QML_FOREIGN(kv::GroupWithPreview)
    QML_VALUE_TYPE(groupWithPreview)
};

} // namespace kv
