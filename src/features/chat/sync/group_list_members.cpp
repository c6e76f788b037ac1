// The group list's membership changes: the user's own row (settings, read marks), other members' rows
// (read marks, mutes) reaching the per-group notifiers of the list's own container, joins and leaves,
// and the one membership check per group a message arrives for that the list does not know.
#include "features/chat/sync/group_list_sync.h"

#include "features/chat/providers/all_groups_notifier.h"
#include "features/chat/providers/group_member_mutes.h"
#include "features/chat/providers/group_read_states.h"
#include "features/chat/sync/group_row_patches.h"
#include "models/json_fields.h"
#include "models/wire_time.h"
#include "providers/profiles_providers.h"
#include "services/backend/catch_up_retry.h"
#include "supabase/supabase_client.h"

#include <QJsonArray>

namespace kv {

using supabase::PostgresChangePayload;
using supabase::PostgrestQuery;
using supabase::PostgrestResponse;

namespace {

// Updates invalidate a group's member list at most once in this time; joins and leaves are not
// held back by it.
constexpr qint64 kMembersInvalidateSpacingMs = 60000;

std::optional<QString> memberText(const QJsonObject &row, const char *key)
{
    return json::optText(row.value(QLatin1String(key)));
}

// One row is enough, as only its existence matters. The client must exist: reconcileIfMember()
// tests that before calling.
PostgrestQuery membershipCheck(const QString &groupId, const QString &userId)
{
    PostgrestQuery q = supabase::supabaseClient()->from(QStringLiteral("group_members"));
    q.select(QStringLiteral("group_id"))
        .eq(QStringLiteral("group_id"), groupId)
        .eq(QStringLiteral("user_id"), userId)
        .limit(1);
    return q;
}

} // namespace

// Sorts a change of a membership row by its event. A join or leave reloads the group's member
// data, and the whole list too when it is the user's own; an update is applied from the row it
// carries.
void GroupListSync::onMemberChange(const PostgresChangePayload &payload)
{
    if (m_disposed || m_userId.isEmpty())
        return;
    // The new record comes first and the old one fills in, since a deletion has its row only in
    // the old record.
    const auto pick = [&](const char *key) {
        std::optional<QString> v = memberText(payload.newRecord, key);
        return v ? v : memberText(payload.oldRecord, key);
    };
    const std::optional<QString> groupId = pick("group_id");
    const std::optional<QString> userId = pick("user_id");
    if (!groupId)
        return;
    // A change without a user id counts as another member's.
    const bool own = userId && *userId == m_userId;
    // The per-group notifiers of this list's own container only.
    ProviderContainer *container = m_ref.container();

    if (payload.eventType == QLatin1String("INSERT") || payload.eventType == QLatin1String("DELETE")) {
        if (container) {
            container->invalidate(groupMembersProvider(*groupId));
            // Only a notifier that find() returns is reloaded; nothing is done for a group without
            // one.
            if (GroupReadStatesNotifier *n = GroupReadStatesNotifier::find(*container, *groupId))
                n->reload();
            if (GroupMemberMutesNotifier *n = GroupMemberMutesNotifier::find(*container, *groupId))
                n->refetch();
        }
        // The user's own join or leave adds or drops a whole entry, which a patch of an existing
        // one cannot do.
        if (own)
            scheduleReconcile();
        return;
    }
    if (payload.eventType != QLatin1String("UPDATE"))
        return;
    const QJsonObject &row = payload.newRecord;
    if (userId && container) {
        if (GroupMemberMutesNotifier *n = GroupMemberMutesNotifier::find(*container, *groupId))
            n->applyMute(*userId, json::flag(row.value(QLatin1String("muted"))),
                         parseWireTime(row.value(QLatin1String("muted_until"))));
    }
    const QDateTime now = clock().now();
    // The first update goes through at once and those in the next 60 seconds do not, so a run of
    // read marks costs one invalidation. At exactly 60000 ms it is still held back.
    const auto last = m_membersInvalidatedAt.constFind(*groupId);
    if (last == m_membersInvalidatedAt.constEnd() || last->msecsTo(now) > kMembersInvalidateSpacingMs) {
        m_membersInvalidatedAt.insert(*groupId, now);
        if (container)
            container->invalidate(groupMembersProvider(*groupId));
    }
    if (own)
        applyMyMemberUpdate(*groupId, row);
    else
        applyPeerMemberUpdate(*groupId, userId.value_or(QString()), row);
}

void GroupListSync::applyMyMemberUpdate(const QString &groupId, const QJsonObject &row)
{
    // Kept before the early returns, so a change for a group that only the running load brings in
    // is applied after it. While changes are replayed keepForReload() records nothing, so this
    // call does not pile up copies.
    keepForReload([this, groupId, row] { applyMyMemberUpdate(groupId, row); });
    if (!m_list.hasList())
        return;
    const AllGroupsNotifier::Slot *slot = m_list.slotOf(groupId);
    if (!slot)
        return;
    group_patches::OwnRowPatch patch = group_patches::afterOwnMemberRow(slot->entry, row);
    // An entry the row leaves equal is not published; the patch itself tells whether the list has
    // to be sorted again.
    if (!(patch.data == slot->entry.data()))
        m_list.replaceEntry(slot, GroupWithPreview(std::move(patch.data)), patch.resort);
}

// Holds just the part that a reload of the list overwrites, so that a replay repeats this and not
// the read state of applyPeerMemberUpdate().
void GroupListSync::patchPeerRow(const QString &groupId, const QString &userId, const QJsonObject &row)
{
    if (!m_list.hasList())
        return;
    if (const AllGroupsNotifier::Slot *slot = m_list.slotOf(groupId)) {
        GroupWithPreview::Data d = group_patches::afterPeerMemberRow(slot->entry, m_userId, userId, row);
        if (!(d == slot->entry.data()))
            m_list.replaceEntry(slot, GroupWithPreview(std::move(d)), false);
    }
}

void GroupListSync::applyPeerMemberUpdate(const QString &groupId, const QString &userId, const QJsonObject &row)
{
    patchPeerRow(groupId, userId, row);
    // Patched now for the list on screen, and again after a running load, whose answer may be
    // older than this row.
    keepForReload([this, groupId, userId, row] { patchPeerRow(groupId, userId, row); });
    ProviderContainer *container = m_ref.container();
    // The read states are separate from the list and need no replay. Without a user id there is
    // nobody to give the mark to.
    if (!userId.isEmpty() && container)
        if (GroupReadStatesNotifier *n = GroupReadStatesNotifier::find(*container, groupId))
            n->applyReadState(userId, parseWireTime(row.value(QLatin1String("last_read_at"))));
}

// Other members' read marks and mutes that went by while the channel was down: the live per-group lists
// of the list's container load again, retried like the list itself until they get through.
void GroupListSync::catchUpMemberRows()
{
    ProviderContainer *container = m_ref.container();
    if (!container || m_disposed)
        return;
    const Liveness owner = m_ref.liveness();
    const auto start = [this, &owner](const QString &what, std::function<QCoro::Task<Result<void>>()> attempt) {
        // The key holds the kind of data and the group's id, so each of them has its own retry and
        // one failing does not hold up the others.
        m_memberRowsCatchUps[what].start(what, owner, std::move(attempt));
    };
    for (const GroupWithPreview &g : m_list.groups()) {
        if (GroupReadStatesNotifier *n = GroupReadStatesNotifier::find(*container, g.id())) {
            // The attempts can run long after this loop, when the notifier may be gone; the
            // attempt then reports itself cancelled.
            const QPointer<GroupReadStatesNotifier> reads(n);
            start(QStringLiteral("trạng thái đã đọc của nhóm ") + g.id(), [reads]() -> QCoro::Task<Result<void>> {
                if (!reads)
                    return cancelledAttempt();
                return reads->reload();
            });
        }
        if (GroupMemberMutesNotifier *n = GroupMemberMutesNotifier::find(*container, g.id())) {
            const QPointer<GroupMemberMutesNotifier> mutes(n);
            start(QStringLiteral("thành viên tắt tiếng của nhóm ") + g.id(), [mutes]() -> QCoro::Task<Result<void>> {
                if (!mutes)
                    return cancelledAttempt();
                return mutes->refetch();
            });
        }
    }
}

// Takes the id by value because the coroutine still needs it after the caller's string may be
// gone.
QCoro::Task<> GroupListSync::reconcileIfMember(QString groupId)
{
    if (m_notMemberGroups.contains(groupId) || m_memberChecks.contains(groupId) || m_userId.isEmpty())
        co_return;
    QPointer<GroupListSync> self(this);
    // Noted before the wait, so that further messages of the group do not start a second check
    // meanwhile.
    m_memberChecks.insert(groupId);
    if (!supabase::supabaseClient()) {
        m_memberChecks.remove(groupId);
        co_return;
    }
    const PostgrestQuery q = membershipCheck(groupId, m_userId);
    const Result<PostgrestResponse> r = co_await q.execute();
    // This object may have been destroyed during the request, so no member is touched before this
    // test.
    if (!self)
        co_return;
    m_memberChecks.remove(groupId);
    if (!r.ok() || m_disposed)
        co_return; // the next message of the group checks again
    // No row means not a member, and later messages of the group cost no request. A later join
    // still reaches the list through onMemberChange(). A row means the list lacks a group the user
    // is in, so it is loaded again.
    if (r.value().data.toArray().isEmpty())
        m_notMemberGroups.insert(groupId);
    else
        scheduleReconcile();
}

} // namespace kv
