/*
 * Does the work behind the user popup: which entries it has, where it goes, and what a chosen
 * entry or a tapped mention leads to. The context comes from the room while one is set, and from
 * setGroup() otherwise; the private getters hide that choice from the rest. Opening a direct chat
 * and finding a mentioned member are coroutines that report through signals, so they check that
 * the object still exists after waiting and before they emit.
 */
#include "features/chat/room_actions/user_actions.h"

#include "features/chat/providers/all_groups_notifier.h"
#include "features/chat/providers/messages_notifier.h"
#include "features/chat/room/chat_room_controller.h"
#include "providers/current_user.h"
#include "providers/profiles_providers.h"
#include "state/provider.h"
#include "supabase/supabase_client.h"
#include "utils/async.h"
#include "utils/clock.h"

#include <algorithm>

namespace kv {

using supabase::supabaseClient;

UserPopupPlacement placeUserPopup(QPointF tap, qreal windowWidth, qreal topInset, int entries)
{
    UserPopupPlacement p;
    // Three entries need more than 165 px between the inset and the tap, two need more than 118. A
    // tap at y 200 with an inset of 50 leaves 150, so the popup goes above with two entries and
    // below with three.
    p.above = tap.y() - topInset > entries * 47 + 24;
    // On a window narrower than the popup and its margins the bounds would cross: the left one wins.
    const qreal right = std::max<qreal>(8, windowWidth - UserActions::kWidth - 8);
    // In a window 400 wide, a tap at x 300 would put the left edge at 284; the right bound of 152
    // wins, and arrowX becomes 148 so that the pointer still meets the tap. A tap at x 10 gives
    // left 8 and arrowX 16, the smallest offset allowed.
    p.left = std::clamp<qreal>(tap.x() - 16, 8, right);
    p.arrowX = std::clamp<qreal>(tap.x() - p.left, 16, UserActions::kWidth - 16);
    return p;
}

std::optional<Profile> memberByName(const QList<Profile> &members, const QString &name)
{
    const QString key = name.trimmed().toLower();
    for (const Profile &p : members)
        if (p.displayName().trimmed().toLower() == key)
            return p;
    return std::nullopt;
}

UserActions::UserActions(QObject *parent) : QObject(parent) {}

void UserActions::setRoom(ChatRoomController *room)
{
    m_room = room;
}

void UserActions::setGroup(ProviderContainer *container, const QString &groupId)
{
    // The container is a plain pointer that is not owned here, so it must outlive its use by this
    // object. Both values count only while m_room is null, which includes the time after a room
    // has been destroyed.
    m_container = container;
    m_groupId = groupId;
}

ProviderContainer *UserActions::container() const
{
    return m_room ? m_room->container() : m_container;
}

QString UserActions::chatId() const
{
    return m_room ? m_room->groupId() : m_groupId;
}

QString UserActions::userId() const
{
    // A room whose messages are not there yet gives an empty id; it does not fall back to the
    // container.
    if (m_room)
        return m_room->messages() ? m_room->messages()->userId() : QString();
    const std::shared_ptr<QString> me = m_container ? m_container->read(currentUserIdProvider) : nullptr;
    return me ? *me : QString();
}

bool UserActions::dmChat() const
{
    if (m_room)
        return m_room->groupType() == u"dm";
    const std::shared_ptr<AllGroupsNotifier> groups = m_container ? m_container->read(allGroupsProvider) : nullptr;
    // A group whose type is not known counts as no DM, so entries() still offers the direct chat.
    return groups && groups->groupType(m_groupId).value_or(QString()) == u"dm";
}

bool UserActions::opensFor(const Message &message) const
{
    const QString me = userId();
    return !message.senderId().isEmpty() && message.senderId() != me;
}

QVariantList UserActions::entries() const
{
    QVariantList out;
    if (!dmChat())
        out << QVariantMap{{QStringLiteral("id"), QStringLiteral("dm")}, {QStringLiteral("icon"), QStringLiteral("chat")},
                           {QStringLiteral("label"), QStringLiteral("Nhắn tin")}};
    out << QVariantMap{{QStringLiteral("id"), QStringLiteral("voice")}, {QStringLiteral("icon"), QStringLiteral("phone")},
                       {QStringLiteral("label"), QStringLiteral("Gọi thoại")}};
    out << QVariantMap{{QStringLiteral("id"), QStringLiteral("video")}, {QStringLiteral("icon"), QStringLiteral("video")},
                       {QStringLiteral("label"), QStringLiteral("Chat video")}};
    return out;
}

QVariantMap UserActions::placement(qreal tapX, qreal tapY, qreal windowWidth, qreal topInset) const
{
    // The number of entries depends on dmChat(), so it is taken from entries() itself to keep the
    // height test in step with the rows shown.
    const UserPopupPlacement p = placeUserPopup({tapX, tapY}, windowWidth, topInset, int(entries().size()));
    return {{QStringLiteral("above"), p.above}, {QStringLiteral("left"), p.left}, {QStringLiteral("arrowX"), p.arrowX}};
}

// The ids must match those in entries(); an unknown one does nothing. The direct chat runs on by
// itself after this returns, and its outcome arrives as directChatReady or a toast.
void UserActions::choose(const QString &entryId, const Message &message)
{
    if (entryId == u"dm")
        openDirectChat(message.senderId());
    else if (entryId == u"voice")
        Q_EMIT toast(QStringLiteral("Gọi thoại — sắp ra mắt"), false);
    else if (entryId == u"video")
        Q_EMIT toast(QStringLiteral("Gọi video — sắp ra mắt"), false);
}

// Looks for the DM in the loaded group list first and calls the backend only when there is none.
// After the wait it works on locals alone: userId is taken by value and lives in the coroutine's
// frame, and the shared pointer keeps the notifier alive for the refresh.
QCoro::Task<Result<QString>> UserActions::directChatWith(QString userId)
{
    QPointer<UserActions> self(this);
    ProviderContainer *container = this->container();
    std::shared_ptr<AllGroupsNotifier> groups;
    if (container)
        groups = container->read(allGroupsProvider);
    QString target;
    if (groups) {
        for (const GroupWithPreview &g : groups->groups()) {
            if (g.isDm() && g.dmPeerIdText() == userId) {
                target = g.id();
                break;
            }
        }
    }
    Result<QString> out = target;
    if (target.isEmpty()) {
        auto *client = supabaseClient();
        if (!client) {
            out = Error::other(QStringLiteral("Chưa kết nối máy chủ"));
        } else {
            // The call and its time-out race; the first to finish answers.
            PendingResult<Result<supabase::PostgrestResponse>> answer;
            const Clock::TimerId timer = clock().schedule(kDmTimeoutMs, [answer]() mutable {
                answer.set(Result<supabase::PostgrestResponse>(Error::timeout()));
            });
            // The query and the answer are passed as parameters because a coroutine copies those
            // into its frame. Captures would stay in the lambda object, a temporary that is gone
            // at the end of this statement while the call is still running.
            [](supabase::PostgrestQuery q, PendingResult<Result<supabase::PostgrestResponse>> answer) -> QCoro::Task<> {
                auto run = q.execute();
                answer.set(co_await run);
            }(client->rpc(QStringLiteral("create_dm_group"), QJsonObject{{QStringLiteral("target_user_id"), userId}}), answer);
            auto waiting = answer.wait();
            const Result<supabase::PostgrestResponse> r = co_await waiting;
            clock().cancel(timer);
            // The reply must be a non-empty JSON string, so a success carries a usable group id;
            // an error of the call or the time-out is passed on as it is.
            if (!r)
                out = r.error();
            else if (!r.value().data.isString() || r.value().data.toString().isEmpty())
                out = Error::other(QStringLiteral("Phản hồi không hợp lệ"));
            else
                out = r.value().data.toString();
        }
    }
    // Runs on every outcome, also after a failure or when the DM was already in the list.
    if (groups)
        groups->refresh();
    co_return out;
}

QCoro::Task<> UserActions::openDirectChat(QString userId)
{
    QPointer<UserActions> self(this);
    auto task = directChatWith(userId);
    const Result<QString> r = co_await task;
    // The object may have been destroyed during the request, so members and signals are out of
    // bounds until this check has passed.
    if (!self)
        co_return;
    if (r)
        Q_EMIT self->directChatReady(r.value());
    else
        Q_EMIT self->toast(QStringLiteral("Không thể kết nối chat: ") + r.error().toString(), true);
}

QCoro::Task<> UserActions::findMentioned(QString name)
{
    QPointer<UserActions> self(this);
    ProviderContainer *container = this->container();
    // Read before the wait, so memberInfoRequested names the chat the mention was tapped in even
    // if the room changes meanwhile. With no container or chat id the list stays empty and the
    // search ends in the toast.
    const QString groupId = chatId();
    QList<Profile> members;
    if (container && !groupId.isEmpty()) {
        // Waits for the member list while it loads; a failure counts as an empty list.
        PendingResult<QList<Profile>> ready;
        ProviderSubscription sub = container->listen<AsyncValue<QList<Profile>>>(
            groupMembersProvider(groupId), [ready](const std::shared_ptr<AsyncValue<QList<Profile>>> &v) mutable {
                // Loading states are passed over, so the coroutine goes on with the first settled
                // one. A state that holds both a value and an error counts as failed.
                if (!v || v->isLoading())
                    return;
                ready.set(v->hasValue() && !v->hasError() ? v->value() : QList<Profile>());
            }, true);
        auto waiting = ready.wait();
        members = co_await waiting;
    }
    if (!self)
        co_return;
    const std::optional<Profile> found = memberByName(members, name);
    if (!found) {
        Q_EMIT self->toast(QStringLiteral("Không tìm thấy thông tin người này"), true);
        co_return;
    }
    Q_EMIT self->memberInfoRequested(groupId, QVariant::fromValue(*found));
}

} // namespace kv
