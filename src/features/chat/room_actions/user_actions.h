#pragma once

#include "features/chat/models/message.h"
#include "models/profile.h"
#include "utils/result.h"

#include <QList>
#include "features/chat/room/chat_room_controller.h"

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QVariantList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>

namespace kv {

class ProviderContainer;

// Where the user popup goes: above the tap when the entries fit there, its left edge 16 px left of
// the tap within 8 px of the window's sides, the pointer's tip over the tap within the corners.
struct UserPopupPlacement
{
    bool above = true;
    qreal left = 8;
    qreal arrowX = 16;
};

UserPopupPlacement placeUserPopup(QPointF tap, qreal windowWidth, qreal topInset, int entries);

// The first member whose display name equals `name` once both are trimmed and lower-cased.
std::optional<Profile> memberByName(const QList<Profile> &members, const QString &name);

// The user popup's work: its entries, the direct chat with a member (the existing DM, or one the
// backend creates through create_dm_group), the call entries that are not there yet, and the member
// behind a tapped mention.
class UserActions : public QObject
{
    Q_OBJECT

public:
    static constexpr qreal kWidth = 240;
    static constexpr qint64 kDmTimeoutMs = 10000;

    explicit UserActions(QObject *parent = nullptr);

    void setRoom(ChatRoomController *room);
    ChatRoomController *room() const { return m_room; }
    // Pages without a room (a post's thread) name the chat and their window's providers instead.
    void setGroup(ProviderContainer *container, const QString &groupId);
    const QString &groupId() const { return m_groupId; }

    // Whether a tap on the sender's avatar opens the popup: another member with an id.
    Q_INVOKABLE bool opensFor(const kv::Message &message) const;
    // [{id, icon, label}]: "Nhắn tin" (not in a DM room), "Gọi thoại", "Chat video".
    Q_INVOKABLE QVariantList entries() const;
    // {above, left, arrowX}
    Q_INVOKABLE QVariantMap placement(qreal tapX, qreal tapY, qreal windowWidth, qreal topInset) const;
    // Runs a chosen entry for the message's sender.
    Q_INVOKABLE void choose(const QString &entryId, const kv::Message &message);
    // A tapped mention: the member with that display name (trimmed, any case), once the member list
    // has loaded; memberInfoRequested with the member's Profile, or a toast when there is none.
    Q_INVOKABLE void openMentioned(const QString &name) { findMentioned(name); }

    // The DM group with a person: found in the group list, else made by the backend.
    QCoro::Task<Result<QString>> directChatWith(QString userId);
    QCoro::Task<> findMentioned(QString name);

Q_SIGNALS:
    void directChatReady(const QString &groupId);
    void memberInfoRequested(const QString &groupId, const QVariant &member);
    void toast(const QString &message, bool error);

private:
    QCoro::Task<> openDirectChat(QString userId);
    // The room's, or else the ones named by setGroup().
    ProviderContainer *container() const;
    QString chatId() const;
    QString userId() const;
    bool dmChat() const;

    QPointer<ChatRoomController> m_room;
    ProviderContainer *m_container = nullptr;
    QString m_groupId;
};

} // namespace kv
