/*
 * Carries out the signed-in user's own changes to a group: read marks, mute, pin and tag. A
 * setting changes the entry in the list at once, hands the same change to the list's sync, then
 * writes the user's member row through writeOwnRow, which refreshes the list when the request
 * fails. markRead also changes the list first, but spaces its server calls per group and announces
 * a successful one by broadcast. The object can go away while a request is pending, so members are
 * used after a wait only once a QPointer and m_disposed have been checked.
 */
#include "features/chat/actions/group_actions.h"

#include "features/chat/providers/active_chat.h"
#include "features/chat/providers/all_groups_notifier.h"
#include "features/chat/sync/group_list_sync.h"
#include "models/json_fields.h"
#include "models/wire_time.h"
#include "services/backend/retry_backoff.h"
#include "supabase/supabase_client.h"
#include "utils/log.h"

#include <QPointer>

namespace kv {

using supabase::PostgrestQuery;
using supabase::PostgrestResponse;
using supabase::RealtimeChannel;

namespace {

// The least time between two read-mark calls for the same group; a call that comes sooner waits on
// a timer.
constexpr qint64 kMarkReadSpacingMs = 2000;

PostgrestQuery markReadCall(const QString &groupId)
{
    QJsonObject params;
    params.insert(QStringLiteral("p_group_id"), groupId);
    return supabase::supabaseClient()->rpc(QStringLiteral("mark_group_read"), params);
}

// Gives a function rather than a query, so that the retry helper can build and send a new request
// for each attempt. The id is captured by value because the function outlives this call.
std::function<QCoro::Task<Result<PostgrestResponse>>()> markReadCaller(const QString &groupId)
{
    return [groupId] {
        const PostgrestQuery q = markReadCall(groupId);
        return q.execute();
    };
}

// The two filters together pick one member's row in one group; without the user filter the update
// would address the rows of the group's other members too.
PostgrestQuery ownRowUpdate(const QString &groupId, const QString &userId, const QJsonObject &values)
{
    PostgrestQuery q = supabase::supabaseClient()->from(QStringLiteral("group_members"));
    q.update(values).eq(QStringLiteral("group_id"), groupId).eq(QStringLiteral("user_id"), userId);
    return q;
}

QJsonObject readSyncPayload(const QString &groupId)
{
    QJsonObject o;
    o.insert(QStringLiteral("group_id"), groupId);
    return o;
}

// A missing time is sent as an explicit null, which clears the column; leaving the key out of the
// update would keep the old value.
QJsonValue timeOrNull(const std::optional<QDateTime> &t)
{
    return t ? QJsonValue(wireTimeText(*t)) : QJsonValue(QJsonValue::Null);
}

QJsonObject muteValues(bool muted, const std::optional<QDateTime> &until)
{
    QJsonObject o;
    o.insert(QStringLiteral("muted"), muted);
    o.insert(QStringLiteral("muted_until"), timeOrNull(muted ? until : std::nullopt));
    return o;
}

QJsonObject pinValues(bool pinned, const std::optional<QDateTime> &at)
{
    QJsonObject o;
    o.insert(QStringLiteral("pinned"), pinned);
    o.insert(QStringLiteral("pinned_at"), timeOrNull(at));
    return o;
}

QJsonObject tagValues(const std::optional<QString> &tagId)
{
    QJsonObject o;
    o.insert(QStringLiteral("tag_id"), json::optionalValue(tagId));
    return o;
}

Error notSignedIn()
{
    return Error::other(QStringLiteral("chưa đăng nhập"));
}

} // namespace

GroupActions::GroupActions(AllGroupsNotifier &list, QString userId) : m_list(list), m_userId(std::move(userId)) {}

GroupActions::~GroupActions()
{
    dispose();
}

void GroupActions::dispose()
{
    // The flag stops new work and the coroutines still waiting for an answer; clearing the map
    // destroys the pending timers, whose callbacks point to this object. The destructor comes here
    // as well, so a second call must do no harm.
    m_disposed = true;
    m_markReadTimers.clear();
}

QString GroupActions::readSyncedEvent()
{
    return QStringLiteral("read_synced");
}

// ---- read marks

QCoro::Task<> GroupActions::markRead(QString groupId)
{
    if (m_userId.isEmpty() || m_disposed)
        co_return;
    QPointer<GroupActions> self(this);
    // The list is cleared before the spacing check, so the unread count goes at once even when the
    // server call is delayed. The function given to the sync captures the list and the id, not
    // this object, and so does not depend on its lifetime.
    m_list.clearUnread(groupId);
    m_list.sync().keepForReload([list = &m_list, groupId] { list->clearUnread(groupId); });
    const QDateTime now = clock().now();
    const auto last = m_lastMarkReadAt.constFind(groupId);
    // -1 stands for no earlier call. A clock set back also gives a negative value, which counts as
    // due, so a time jump does not hold the call up.
    const qint64 since = last == m_lastMarkReadAt.constEnd() ? -1 : last->msecsTo(now);
    if (since < 0 || since >= kMarkReadSpacingMs) {
        m_lastMarkReadAt.insert(groupId, now); // before the call: a failed call holds the next one back too
        if (!supabase::supabaseClient())
            co_return;
        // Named objects only: GCC 12 destroys temporaries of a co_await expression twice.
        const std::function<QCoro::Task<Result<PostgrestResponse>>()> call = markReadCaller(groupId);
        QCoro::Task<Result<PostgrestResponse>> task = retryBackoff<PostgrestResponse>(call);
        const Result<PostgrestResponse> r = co_await std::move(task);
        if (!self || m_disposed || !r.ok())
            co_return;
        // Reached only when the server has accepted the mark, so the news does not run ahead of
        // the stored state. The channel must be joined; otherwise the broadcast is left out.
        QPointer<RealtimeChannel> channel = m_list.sync().readSyncChannel();
        if (channel && channel->state() == RealtimeChannel::State::Joined) {
            const QString event = readSyncedEvent();
            const QJsonObject payload = readSyncPayload(groupId);
            QCoro::Task<Result<void>> send = channel->sendBroadcast(event, payload);
            const Result<void> sent = co_await std::move(send);
            Q_UNUSED(sent); // another device missing the news is caught up by its next reload
        }
        co_return;
    }
    // One pending timer per group is enough: further calls within the spacing rely on it.
    if (m_markReadTimers.count(groupId))
        co_return;
    auto timer = std::make_unique<Timer>();
    // Waits only for what is left of the spacing: a call 500 ms after the last one starts a timer
    // of 1500 ms.
    timer->start(kMarkReadSpacingMs - since, [this, groupId] {
        const QString id = groupId; // the erase below destroys this callback with its captures
        m_markReadTimers.erase(id);
        if (isViewingChat(id))
            markRead(id);
    });
    m_markReadTimers.emplace(groupId, std::move(timer));
}

// ---- own settings

QCoro::Task<Result<void>> GroupActions::writeOwnRow(QString groupId, QJsonObject values)
{
    QPointer<GroupActions> self(this);
    if (!supabase::supabaseClient())
        co_return Error::network(QStringLiteral("chưa kết nối máy chủ"));
    const PostgrestQuery q = ownRowUpdate(groupId, m_userId, values);
    const Result<PostgrestResponse> r = co_await q.execute();
    // Success returns before the lifetime check because it uses no member.
    if (r.ok())
        co_return Result<void>();
    const Error error = r.error();
    // The object may have gone during the request: the caller still gets the error, but the list
    // behind m_list is left alone.
    if (!self || m_disposed)
        co_return error;
    logLine(u"[groups] ", QStringLiteral("lưu cài đặt nhóm lỗi: ") + error.toString());
    co_await m_list.sync().refresh(); // puts the backend's state back
    co_return error;
}

QCoro::Task<Result<void>> GroupActions::setMute(QString groupId, bool muted, std::optional<QDateTime> until)
{
    if (m_userId.isEmpty() || m_disposed)
        co_return notSignedIn();
    // Unmuting drops any end time passed in, so the list and the row agree. Muting without one
    // stores a null muted_until.
    const std::optional<QDateTime> end = muted ? until : std::nullopt;
    // The slot is looked up on every run instead of being kept, as the list may have changed
    // before the sync runs this again. A group no longer in the list is passed over.
    const auto apply = [list = &m_list, groupId, muted, end] {
        if (const AllGroupsNotifier::Slot *slot = list->slotOf(groupId))
            list->replaceEntry(slot, slot->entry.withMuted(muted).withMutedUntil(end), false);
    };
    apply();
    m_list.sync().keepForReload(apply);
    const Result<void> written = co_await writeOwnRow(groupId, muteValues(muted, end));
    co_return written;
}

QCoro::Task<Result<void>> GroupActions::setPinned(QString groupId, bool pinned)
{
    if (m_userId.isEmpty() || m_disposed)
        co_return notSignedIn();
    // The time is taken once and used for both the list entry and the row, so the two hold the
    // same instant. Unpinning stores null.
    const std::optional<QDateTime> at = pinned ? std::optional<QDateTime>(clock().now().toLocalTime()) : std::nullopt;
    const auto apply = [list = &m_list, groupId, pinned, at] {
        if (const AllGroupsNotifier::Slot *slot = list->slotOf(groupId))
            list->replaceEntry(slot, slot->entry.withPinned(pinned).withPinnedAt(at), true);
    };
    apply();
    m_list.sync().keepForReload(apply);
    const Result<void> written = co_await writeOwnRow(groupId, pinValues(pinned, at));
    co_return written;
}

// A tagId without a value removes the tag, as tagValues then writes null. The caller learns only
// whether the write succeeded, not the error.
QCoro::Task<bool> GroupActions::setTag(QString groupId, std::optional<QString> tagId)
{
    if (m_userId.isEmpty() || m_disposed)
        co_return false;
    const auto apply = [list = &m_list, groupId, tagId] {
        if (const AllGroupsNotifier::Slot *slot = list->slotOf(groupId))
            list->replaceEntry(slot, slot->entry.withTagId(tagId), false);
    };
    apply();
    m_list.sync().keepForReload(apply);
    const Result<void> written = co_await writeOwnRow(groupId, tagValues(tagId));
    co_return written.ok();
}

// Takes the tag off the entries in the list only: nothing is written to the server or handed to
// the sync.
void GroupActions::clearTagLocally(const QString &tagId)
{
    if (!m_list.hasList() || m_disposed)
        return;
    // The ids are gathered first because replaceEntry changes the list, which must not happen
    // while it is being walked.
    QStringList tagged;
    for (const GroupWithPreview &g : m_list.groups())
        if (g.tagId() == tagId)
            tagged.append(g.id());
    for (const QString &groupId : std::as_const(tagged))
        if (const AllGroupsNotifier::Slot *slot = m_list.slotOf(groupId)) // again: a receiver may have changed the list
            m_list.replaceEntry(slot, slot->entry.withTagId(std::nullopt), false);
}

} // namespace kv
