/*
 * Wraps the room's action and state classes as QML elements, adding the writable properties
 * through which a page hands in its room, ids or read states. The setters pass their value to the
 * base class and then emit the change signal; a source made of two values is passed on again at
 * each write. The base classes are registered beside the wrappers as uncreatable types, so QML can
 * name them but has to declare the wrapper.
 */
#pragma once

#include "features/chat/room/chat_room_controller.h"
#include "features/chat/providers/group_read_states.h"
#include "features/chat/room_actions/edit_history_state.h"
#include "features/chat/room_actions/room_actions.h"
#include "features/chat/room_actions/seen_by.h"
#include "features/chat/room_actions/user_actions.h"

#include "state/provider_scope.h"
#include "views/provider_watch.h"

#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QtQml/qqml.h>

namespace kv {

// The room's message actions as the page declares them: `MessageActionsState { room: roomState }`.
class RoomActionsItem : public kv::RoomActions
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MessageActionsState)
    Q_PROPERTY(kv::ChatRoomController *room READ room WRITE setRoomItem NOTIFY roomChanged)
public:
    explicit RoomActionsItem(QObject *parent = nullptr) : RoomActions(parent) {}
    void setRoomItem(kv::ChatRoomController *room)
    {
        // Writing the same room again does nothing, so a re-evaluated binding does not emit.
        if (room == RoomActions::room())
            return;
        setRoom(room);
        Q_EMIT roomChanged();
    }
Q_SIGNALS:
    void roomChanged();
};

// Makes the enums reachable from QML by the class's name, as in `RoomActions.Sheet` for `items` or
// `RoomActions.Failure` for a toast's kind.
struct RoomActionsForeign
{
    Q_GADGET
    QML_FOREIGN(kv::RoomActions)
    QML_NAMED_ELEMENT(RoomActions)
    QML_UNCREATABLE("Declared as MessageActionsState")
};

// The user popup's work for the page: `UserActionsState { room: roomState }`, or, on a page without a
// room, `UserActionsState { groupId: … }` with the window's providers.
class UserActionsItem : public kv::UserActions, public QQmlParserStatus
{
    Q_OBJECT
    QML_NAMED_ELEMENT(UserActionsState)
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(kv::ChatRoomController *room READ room WRITE setRoomItem NOTIFY roomChanged)
    Q_PROPERTY(QString groupId READ groupId WRITE setGroupIdItem NOTIFY roomChanged)
public:
    explicit UserActionsItem(QObject *parent = nullptr) : UserActions(parent) {}
    void classBegin() override {}
    void componentComplete() override
    {
        // The container is looked up once the element is complete. A `groupId` written earlier
        // went to `setGroup` with a null container, so the call is repeated here with the scope's;
        // without a scope it stays null.
        if (ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(this)))
            m_scopeContainer = &scope->container();
        setGroup(m_scopeContainer, groupId());
    }
    void setRoomItem(kv::ChatRoomController *room)
    {
        if (room == UserActions::room())
            return;
        setRoom(room);
        Q_EMIT roomChanged();
    }
    void setGroupIdItem(const QString &id)
    {
        if (id == groupId())
            return;
        setGroup(m_scopeContainer, id);
        Q_EMIT roomChanged();
    }
Q_SIGNALS:
    // Shared by `room` and `groupId`, so a change of either makes bindings on both read again.
    void roomChanged();
private:
    ProviderContainer *m_scopeContainer = nullptr;
};

struct UserActionsForeign
{
    Q_GADGET
    QML_FOREIGN(kv::UserActions)
    QML_NAMED_ELEMENT(UserActions)
    QML_UNCREATABLE("Declared as UserActionsState")
};

// The seen-by view's sections over the group's read states: `SeenByModel { states: …; createdAt: … }`.
class SeenByModelItem : public kv::SeenByState
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SeenByModel)
    Q_PROPERTY(kv::GroupReadStatesNotifier *states READ states WRITE setStates NOTIFY sourceChanged)
    Q_PROPERTY(QDateTime createdAt READ createdAt WRITE setCreatedAt NOTIFY sourceChanged)
public:
    explicit SeenByModelItem(QObject *parent = nullptr) : SeenByState(parent) {}
    kv::GroupReadStatesNotifier *states() const { return m_statesRef; }
    QDateTime createdAt() const { return m_created; }
    // Each of the two setters passes on its new value with the stored other one, so the later
    // write completes the source whatever their order. There is no equality test: writing the same
    // value sets the source again.
    void setStates(kv::GroupReadStatesNotifier *s) { m_statesRef = s; setSource(s, m_created); Q_EMIT sourceChanged(); }
    void setCreatedAt(const QDateTime &t) { m_created = t; setSource(m_statesRef, t); Q_EMIT sourceChanged(); }
Q_SIGNALS:
    void sourceChanged();
private:
    // Becomes null when the notifier is destroyed, so a later `createdAt` write does not pass on a
    // dangling pointer.
    QPointer<kv::GroupReadStatesNotifier> m_statesRef;
    QDateTime m_created;
};

struct SeenByStateForeign
{
    Q_GADGET
    QML_FOREIGN(kv::SeenByState)
    QML_NAMED_ELEMENT(SeenByState)
    QML_UNCREATABLE("Declared as SeenByModel")
};

// The edit history of one message while the dialog shows it: `EditHistoryModel { room: …; messageId: … }`.
class EditHistoryModelItem : public kv::EditHistoryState
{
    Q_OBJECT
    QML_NAMED_ELEMENT(EditHistoryModel)
    Q_PROPERTY(kv::ChatRoomController *room READ room WRITE setRoom NOTIFY sourceChanged)
    Q_PROPERTY(QString messageId READ messageId WRITE setMessageId NOTIFY sourceChanged)
public:
    explicit EditHistoryModelItem(QObject *parent = nullptr) : EditHistoryState(parent) {}
    kv::ChatRoomController *room() const { return m_room; }
    void setRoom(kv::ChatRoomController *room) { m_room = room; rewatch(); }
    QString messageId() const { return m_messageId; }
    void setMessageId(const QString &id) { m_messageId = id; rewatch(); }
Q_SIGNALS:
    void sourceChanged();
private:
    void rewatch()
    {
        // Without a room or an id this only ends the previous watch; the write that supplies the
        // second of them starts the new one. Writing an unchanged value also drops and reopens the
        // subscription.
        watch(m_room ? m_room->container() : nullptr, m_messageId);
        Q_EMIT sourceChanged();
    }
    QPointer<kv::ChatRoomController> m_room;
    QString m_messageId;
};

struct EditHistoryStateForeign
{
    Q_GADGET
    QML_FOREIGN(kv::EditHistoryState)
    QML_NAMED_ELEMENT(EditHistoryState)
    QML_UNCREATABLE("Declared as EditHistoryModel")
};

} // namespace kv
