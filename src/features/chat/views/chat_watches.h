/*
 * Gives views one small QML type per chat provider. Each class passes its provider to the
 * ProviderWatch base and adds only a value property with the concrete type, so QML can resolve the
 * members of what it gets. Three of them also expose the base's argument as groupId, for providers
 * that depend on a group. The messages watch does one thing more: it links the notifier's notices
 * to the global toast.
 */
#pragma once

#include "features/chat/providers/all_groups_notifier.h"
#include "features/chat/providers/chat_drafts.h"
#include "features/chat/providers/chat_groups_model.h"
#include "features/chat/providers/chat_pane.h"
#include "features/chat/providers/group_member_mutes.h"
#include "features/chat/providers/group_read_states.h"
#include "features/chat/providers/messages_notifier.h"
#include "views/provider_watch.h"
#include "widgets/toast_controller.h"

namespace kv {

// Typed handles of the chat feature's providers for views (see ProviderWatch).

class AllGroupsWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::AllGroupsNotifier *value READ value NOTIFY valueChanged)
public:
    explicit AllGroupsWatch(QObject *parent = nullptr) : ProviderWatch(allGroupsProvider, parent) {}
    // The provider in the constructor, the property type and the type asked for here belong
    // together; a new watch copied from this one has to change all three. The property spells out
    // the namespace because moc keeps the type name as written.
    AllGroupsNotifier *value() const { return valueAs<AllGroupsNotifier>(); }
};

// Watches the model built for the group list's views, a provider separate from the one behind
// AllGroupsWatch.
class ChatGroupsWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::ChatGroupsModel *value READ value NOTIFY valueChanged)
public:
    explicit ChatGroupsWatch(QObject *parent = nullptr) : ProviderWatch(chatGroupsModelProvider, parent) {}
    ChatGroupsModel *value() const { return valueAs<ChatGroupsModel>(); }
};

class ChatDraftsWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::ChatDraftsController *value READ value NOTIFY valueChanged)
public:
    explicit ChatDraftsWatch(QObject *parent = nullptr) : ProviderWatch(chatDraftsProvider, parent) {}
    ChatDraftsController *value() const { return valueAs<ChatDraftsController>(); }
};

class ChatDraftAttachmentsWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::ChatDraftAttachmentsController *value READ value NOTIFY valueChanged)
public:
    explicit ChatDraftAttachmentsWatch(QObject *parent = nullptr) : ProviderWatch(chatDraftAttachmentsProvider, parent) {}
    ChatDraftAttachmentsController *value() const { return valueAs<ChatDraftAttachmentsController>(); }
};

class SelectedChatWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::SelectedChatController *value READ value NOTIFY valueChanged)
public:
    explicit SelectedChatWatch(QObject *parent = nullptr) : ProviderWatch(selectedChatProvider, parent) {}
    SelectedChatController *value() const { return valueAs<SelectedChatController>(); }
};

class TopicDetailWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::TopicDetailController *value READ value NOTIFY valueChanged)
public:
    explicit TopicDetailWatch(QObject *parent = nullptr) : ProviderWatch(topicDetailProvider, parent) {}
    TopicDetailController *value() const { return valueAs<TopicDetailController>(); }
};

class ChatInfoOpenWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::ChatInfoOpenController *value READ value NOTIFY valueChanged)
public:
    explicit ChatInfoOpenWatch(QObject *parent = nullptr) : ProviderWatch(chatInfoOpenProvider, parent) {}
    ChatInfoOpenController *value() const { return valueAs<ChatInfoOpenController>(); }
};

// groupId is the base's argument under a name that fits the views; the class stores no copy, so
// reading, writing and change signals all go through the base.
class GroupReadStatesWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::GroupReadStatesNotifier *value READ value NOTIFY valueChanged)
    Q_PROPERTY(QString groupId READ arg WRITE setArg NOTIFY argChanged)
public:
    explicit GroupReadStatesWatch(QObject *parent = nullptr) : ProviderWatch(groupReadStatesProvider, parent) {}
    GroupReadStatesNotifier *value() const { return valueAs<GroupReadStatesNotifier>(); }
};

class GroupMemberMutesWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::GroupMemberMutesNotifier *value READ value NOTIFY valueChanged)
    Q_PROPERTY(QString groupId READ arg WRITE setArg NOTIFY argChanged)
public:
    explicit GroupMemberMutesWatch(QObject *parent = nullptr) : ProviderWatch(groupMemberMutesProvider, parent) {}
    GroupMemberMutesNotifier *value() const { return valueAs<GroupMemberMutesNotifier>(); }
};

// Takes its group through the base's argument, like the two watches above.
class MessagesWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::MessagesNotifier *value READ value NOTIFY valueChanged)
    Q_PROPERTY(QString groupId READ arg WRITE setArg NOTIFY argChanged)
public:
    explicit MessagesWatch(QObject *parent = nullptr) : ProviderWatch(messagesProvider, parent)
    {
        // The list's notices ("Không thả được cảm xúc, thử lại nhé.") reach the user as the global snack,
        // once however many views watch the list.
        connect(this, &ProviderWatch::valueChanged, this, [this] {
            // The value can be null when the signal fires, so it is tested before connecting.
            if (MessagesNotifier *n = value())
                connect(n, &MessagesNotifier::snackRequested, ToastController::instance(),
                        &ToastController::showGlobalSnack, Qt::UniqueConnection);
        });
    }
    MessagesNotifier *value() const { return valueAs<MessagesNotifier>(); }
};

} // namespace kv
