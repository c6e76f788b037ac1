/*
 * Keeps the group list in step with the server by loading it whole and patching single entries
 * from realtime changes in between. Loads go through reload() and share one refreshLoop(); changes
 * that arrive during a load are applied at once, kept, and replayed on its answer. What a patch
 * cannot settle goes to scheduleReconcile(), which gathers requests into one load. After a channel
 * comes back, a delayed catch-up repeats the load until it succeeds. Once dispose() has run,
 * handlers and timers do nothing more.
 */
#include "features/chat/sync/group_list_sync.h"

#include "features/chat/actions/group_actions.h"
#include "features/chat/providers/active_chat.h"
#include "features/chat/providers/all_groups_load.h"
#include "features/chat/providers/all_groups_notifier.h"
#include "features/chat/sync/group_row_patches.h"
#include "models/json_fields.h"
#include "models/wire_time.h"
#include "providers/profiles_providers.h"
#include "services/backend/catch_up_retry.h"
#include "services/backend/realtime_guard.h"
#include "supabase/supabase_client.h"
#include "utils/log.h"


namespace kv {

using supabase::PostgresChangeFilter;
using supabase::PostgresChangePayload;
using supabase::RealtimeChannel;

namespace {

// A reconcile waits until requests have paused this long, but no longer than the maximum below
// counted from the first one.
constexpr qint64 kReconcileDelayMs = 2000;
constexpr qint64 kReconcileMaxMs = 10000;
// A return to the foreground reloads only after a longer absence than this.
constexpr qint64 kAwayReloadMs = 60000;

// One override shared by all lists; while it is empty the delay is random.
std::function<int()> &rejoinDelayOverride()
{
    static std::function<int()> f;
    return f;
}

std::optional<QString> text(const QJsonObject &row, const char *key)
{
    return json::optText(row.value(QLatin1String(key)));
}

} // namespace

// ---- life

GroupListSync::GroupListSync(AllGroupsNotifier &list, Ref ref, QString userId)
    : m_list(list), m_ref(std::move(ref)), m_userId(std::move(userId))
{
}

GroupListSync::~GroupListSync()
{
    dispose();
    if (m_refreshing)
        m_refreshing->set(false); // callers waiting on a reload are released
}

void GroupListSync::start()
{
    // Subscribed before the first load, so that a change arriving while it runs is kept and
    // replayed rather than lost.
    subscribe();
    if (m_ref.container()) {
        QPointer<GroupListSync> self(this);
        m_ref.listen<AsyncValue<QList<Profile>>>(allProfilesProvider, [self](const auto &people) {
            if (self && people && people->hasValue())
                self->onPeopleLoaded(people->value());
        }, true);
    }
    refresh();
}

// The server names a direct chat after its peer and the last message after its sender: when the people
// come back with another name or picture for someone, the list is read again. The first list of people
// is only remembered (the list's own load names everybody as they are).
void GroupListSync::onPeopleLoaded(const QList<Profile> &people)
{
    // Name and picture are joined into one text per person. Comparing by id makes the order of the
    // people irrelevant, while someone added or gone counts as a change.
    QHash<QString, QString> shown;
    shown.reserve(people.size());
    for (const Profile &p : people)
        shown.insert(p.id(), p.displayName() + QChar(u'\n') + p.avatarUrl().value_or(QString()));
    const bool changed = m_peopleShown && *m_peopleShown != shown;
    m_peopleShown = std::move(shown);
    if (changed && !m_disposed)
        refresh();
}

void GroupListSync::dispose()
{
    if (m_disposed)
        return;
    // Set first, so that whatever the steps below set off already finds the list disposed.
    m_disposed = true;
    m_reconcileTimer.stop();
    m_rejoinTimer.stop();
    if (m_previewGuard)
        m_previewGuard->dispose();
    if (m_readSyncGuard)
        m_readSyncGuard->dispose();
    // Deleted here and not left to the parent, as dispose() can come well before the destructor.
    delete m_previewGuard.data();
    delete m_readSyncGuard.data();
}

void GroupListSync::setRejoinDelayForTesting(std::function<int()> delayMs)
{
    rejoinDelayOverride() = std::move(delayMs);
}

RealtimeChannel *GroupListSync::readSyncChannel() const
{
    return m_readSyncGuard ? m_readSyncGuard->channel() : nullptr;
}

// ---- reloads

QCoro::Task<> GroupListSync::refresh()
{
    QCoro::Task<Result<void>> pass = reload();
    const Result<void> r = co_await std::move(pass);
    Q_UNUSED(r); // a failed pass is logged; the list shown stays
}

// Gives the outcome of the load that covers this call. The first caller starts the loop; callers
// that come while it runs wait for the same result and make it go round once more.
QCoro::Task<Result<void>> GroupListSync::reload()
{
    if (m_disposed)
        co_return Error::cancelled();
    PendingResult<bool> done;
    if (m_refreshing) {
        // The request under way may have been answered before what this caller wants to see, hence
        // another pass. Several callers during one pass share that next one.
        m_refreshAgain = true;
        done = *m_refreshing;
    } else {
        // Set before the loop starts, because the loop runs at once up to its first wait and may
        // even end there, which resets it.
        m_refreshing = done;
        refreshLoop(done);
    }
    // The destructor releases this wait too, so only locals are used after it.
    const bool ok = co_await done.wait();
    if (ok)
        co_return Result<void>();
    co_return Error::other(QStringLiteral("tải lại danh sách nhóm không thành công"));
}

// Runs passes until none was asked for during the last one. `done` is its own copy, so the waiting
// callers can be answered even when the list is gone.
QCoro::Task<> GroupListSync::refreshLoop(PendingResult<bool> done)
{
    QPointer<GroupListSync> self(this);
    // This load covers a reconcile that was still waiting.
    m_reconcileTimer.stop();
    m_reconcileSince.reset();
    bool got = false;
    do {
        // Cleared before the request, so that a reload() during the wait sets it for the next
        // pass.
        m_refreshAgain = false;
        m_keptForReload.clear(); // only changes after this pass's request can be missing from its answer
        const QString userId = m_userId;
        if (userId.isEmpty())
            break;
        Result<AllGroupsNotifier::List> r = co_await fetchGroupList(userId);
        // The list may have been destroyed or disposed during the request; its answer is then
        // dropped.
        if (!self || m_disposed) {
            done.set(false);
            co_return;
        }
        // Holds the last pass only: a success followed by a failed repeat is reported as a
        // failure.
        got = r.ok();
        if (r.ok()) {
            m_list.publishList(std::move(r).value());
            // Replayed right after publishing, since the answer has just replaced the entries
            // those changes had patched.
            reapplyKept();
            // A replayed change sends signals, and what they reach may have ended this list.
            if (!self || m_disposed) {
                done.set(false);
                co_return;
            }
        } else if (!m_list.hasList())
            m_list.setError(r.error());
        else
            logLine(u"[groups] ", QStringLiteral("tải lại danh sách nhóm lỗi: ") + r.error().toString());
    } while (m_refreshAgain);
    m_keptForReload.clear();
    // Reset before the callers are released, so that one of them asking again starts a new loop.
    m_refreshing.reset();
    done.set(got);
}

void GroupListSync::keepForReload(std::function<void()> reapply)
{
    // Outside a load nothing can overwrite a change. During a replay nothing is recorded either,
    // which lets the handlers be called again as they are.
    if (m_refreshing && !m_reapplying && !m_disposed)
        m_keptForReload.push_back(std::move(reapply));
}

void GroupListSync::reapplyKept()
{
    // Taken out first, so that the loop walks a list nobody else changes. The changes run in the
    // order they came, as a later one builds on the entry the earlier one left.
    std::vector<std::function<void()>> kept = std::exchange(m_keptForReload, {});
    QPointer<GroupListSync> self(this);
    m_reapplying = true;
    for (const std::function<void()> &reapply : kept) {
        reapply();
        // `kept` is a local and may still be used here, but no member may.
        if (!self)
            return;
    }
    m_reapplying = false;
}

// Puts off a full load while requests keep coming. With requests every 1.5 s from 0, the one at 9
// s waits only min(2000, 10000 - 9000) = 1000 ms, so the load runs 10 s after the first.
void GroupListSync::scheduleReconcile()
{
    if (m_disposed)
        return;
    const QDateTime now = clock().now();
    // Marks the first request of a run; later ones leave it, and it is reset when a load starts.
    if (!m_reconcileSince)
        m_reconcileSince = now;
    m_reconcileTimer.stop();
    const qint64 elapsed = m_reconcileSince->msecsTo(now);
    if (elapsed < kReconcileMaxMs) {
        const qint64 delay = std::min(kReconcileDelayMs, kReconcileMaxMs - elapsed);
        m_reconcileTimer.start(delay, [this] {
            m_reconcileSince.reset();
            refresh();
        });
    } else {
        // The maximum has passed already, so the load starts without a timer.
        m_reconcileSince.reset();
        refresh();
    }
}

void GroupListSync::onRejoined()
{
    if (m_disposed)
        return;
    m_rejoinTimer.stop();
    // Up to three seconds at random, so clients that lost the connection together do not all
    // reload at once. Starting the timer anew merges the rejoins of both channels when they come
    // close together.
    const int delay = rejoinDelayOverride() ? rejoinDelayOverride()()
                                            : std::uniform_int_distribution<int>(0, 2999)(m_random);
    m_rejoinTimer.start(delay, [this] { catchUpAfterRejoin(); });
}

// What was missed while the channel was down must arrive: the reload is tried again, with growing
// delays, until it gets the list (or the list goes, or the user signs out).
void GroupListSync::catchUpAfterRejoin()
{
    catchUpMemberRows();
    // The catch-ups just started may have ended this list.
    if (m_disposed)
        return;
    QPointer<GroupListSync> self(this);
    m_catchUp.start(QStringLiteral("danh sách nhóm"), m_ref.liveness(), [self]() -> QCoro::Task<Result<void>> {
        if (!self || self->m_disposed)
            return cancelledAttempt();
        // reload() and not refresh(), which drops the result the retry depends on.
        return self->reload();
    });
}

void GroupListSync::onVisibilityChanged(const std::optional<AppVisibilityState> &previous,
                                        const AppVisibilityState &next)
{
    if (m_disposed || m_userId.isEmpty())
        return;
    // An unknown previous state counts as away. Without a recorded time in the background there is
    // no reload; 59 seconds away does not cause one, 61 does.
    const bool wasAway = !previous || previous->visibility != AppVisibility::foreground;
    if (wasAway && next.visibility == AppVisibility::foreground && next.lastBackgroundAt
        && next.lastBackgroundAt->msecsTo(clock().now()) > kAwayReloadMs)
        refresh();
}

// ---- channels

void GroupListSync::subscribe()
{
    QPointer<GroupListSync> self(this);
    // The guard calls this with a topic to get its channel, so the handlers are set on whatever
    // channel is made. It gives null without a client or once the list is gone.
    auto previewChannel = [self](const QString &topic) -> RealtimeChannel * {
        supabase::SupabaseClient *c = supabase::supabaseClient();
        if (!c || !self)
            return nullptr;
        RealtimeChannel *ch = c->channel(topic);
        // No filter by group: the handlers pick the entry by the row's group id.
        ch->onPostgresChanges(PostgresChangeFilter{QStringLiteral("INSERT"), QStringLiteral("public"),
                                                   QStringLiteral("messages"), {}},
                              [self](const PostgresChangePayload &p) {
                                  if (self)
                                      self->onMessageInsert(p);
                              });
        ch->onPostgresChanges(PostgresChangeFilter{QStringLiteral("UPDATE"), QStringLiteral("public"),
                                                   QStringLiteral("messages"), {}},
                              [self](const PostgresChangePayload &p) {
                                  if (self)
                                      self->applyMessageUpdate(p.newRecord);
                              });
        // Takes every kind of event, which onMemberChange() then tells apart.
        ch->onPostgresChanges(PostgresChangeFilter{QStringLiteral("*"), QStringLiteral("public"),
                                                   QStringLiteral("group_members"), {}},
                              [self](const PostgresChangePayload &p) {
                                  if (self)
                                      self->onMemberChange(p);
                              });
        return ch;
    };
    m_previewGuard = new RealtimeGuard(
        QStringLiteral("groups-preview"), previewChannel,
        [self] {
            if (self)
                self->onRejoined();
        },
        true, this);

    auto readSyncChannel = [self](const QString &topic) -> RealtimeChannel * {
        supabase::SupabaseClient *c = supabase::supabaseClient();
        if (!c || !self)
            return nullptr;
        RealtimeChannel *ch = c->channel(topic);
        ch->onBroadcast(GroupActions::readSyncedEvent(), [self](const QJsonObject &message) {
            if (self)
                self->onReadSynced(message);
        });
        return ch;
    };
    // Read marks sent by the other devices while this channel was down are gone: the list catches up
    // as after the preview channel's rejoin (both usually come back together and share one catch-up).
    m_readSyncGuard = new RealtimeGuard(
        QStringLiteral("read-sync:") + m_userId, readSyncChannel,
        [self] {
            if (self)
                self->onRejoined();
        },
        false, this);
    m_previewGuard->start();
    m_readSyncGuard->start();
}

void GroupListSync::onReadSynced(const QJsonObject &message)
{
    const QJsonValue inner = message.value(QLatin1String("payload"));
    // Accepts the fields inside a nested `payload` object as well as directly in the message.
    const QJsonObject payload = inner.isObject() ? inner.toObject() : message;
    const QJsonValue groupId = payload.value(QLatin1String("group_id"));
    if (!groupId.isString())
        return;
    const QString id = groupId.toString();
    // Cleared now and again after a running load, whose answer may still carry the count from
    // before the reading.
    m_list.clearUnread(id);
    keepForReload([this, id] { m_list.clearUnread(id); });
}

// ---- messages

void GroupListSync::onMessageInsert(const PostgresChangePayload &payload)
{
    const QJsonObject &row = payload.newRecord;
    // False means no entry was patched; when the row names a group, the user's membership in it is
    // checked.
    if (!applyIncomingMessage(row)) {
        if (const std::optional<QString> groupId = text(row, "group_id"))
            reconcileIfMember(*groupId);
    }
}

void GroupListSync::applyLocalInsert(const QJsonObject &row)
{
    // The same path as a realtime insert, but the result is dropped: an unknown group leads to no
    // membership check.
    applyIncomingMessage(row);
}

void GroupListSync::applyLocalEdit(const QJsonObject &row)
{
    applyMessageUpdate(row);
}

// Looks up a sender's display name among the loaded people. The user's own messages, a missing
// sender and an unknown one give none.
std::optional<QString> GroupListSync::senderName(const std::optional<QString> &senderId) const
{
    if (!senderId || *senderId == m_userId)
        return std::nullopt;
    ProviderContainer *container = m_ref.container();
    if (!container || !container->exists(allProfilesProvider))
        return std::nullopt;
    const auto profiles = container->read(allProfilesProvider);
    if (!profiles || !profiles->hasValue())
        return std::nullopt;
    if (m_profilesSeen != profiles) { // a new list: index it once (holding it keeps its address unique)
        m_profileNames.clear();
        m_profileNames.reserve(profiles->value().size());
        // For an id listed twice the first profile counts.
        for (const Profile &p : profiles->value())
            if (!m_profileNames.contains(p.id()))
                m_profileNames.insert(p.id(), p.displayName());
        m_profilesSeen = profiles;
    }
    const auto it = m_profileNames.constFind(*senderId);
    if (it == m_profileNames.constEnd())
        return std::nullopt;
    return *it;
}

// Patches the group's entry with a new message and returns whether the list has that group.
// `again` marks a replay after a load, where the message may be counted already.
bool GroupListSync::applyIncomingMessage(const QJsonObject &row, bool again)
{
    if (m_disposed)
        return false;
    const std::optional<QString> groupId = text(row, "group_id");
    if (!groupId)
        return false;
    // Kept before the entry is looked up, so a group that only the running load brings in gets the
    // message too.
    if (!again)
        keepForReload([this, row] { applyIncomingMessage(row, true); });
    const AllGroupsNotifier::Slot *slot = m_list.hasList() ? m_list.slotOf(*groupId) : nullptr;
    if (!slot)
        return false;
    if (again) { // the reload's answer may already count it: its last message is this one or a later one
        const std::optional<QDateTime> createdAt = parseWireTime(row.value(QLatin1String("created_at")));
        const std::optional<QString> id = text(row, "id");
        // If the loaded entry's last message is from 10:05, a kept one from 10:03 is skipped and
        // one from 10:06 is applied. The same id or an equal time also counts as included, so the
        // unread count does not rise twice.
        if ((id && slot->entry.lastMessageId() == id)
            || (createdAt && slot->entry.lastMessageAt() && !(*slot->entry.lastMessageAt() < *createdAt)))
            return true;
    }
    const bool viewing = isViewingChat(*groupId);
    const auto names = [this](const std::optional<QString> &senderId) { return senderName(senderId); };
    GroupWithPreview::Data d = group_patches::afterInsert(slot->entry, row, m_userId, viewing, names);
    // Read from the patch before it is moved into the entry.
    const bool fromOther = d.lastMessageSenderId && *d.lastMessageSenderId != m_userId;
    // Only another's message arriving in the chat on screen has to be marked read; the rest end
    // with the patch.
    if (!(viewing && fromOther)) {
        m_list.replaceEntry(slot, GroupWithPreview(std::move(d)), true);
        return true;
    }
    // Read on screen: the entry already counts 0, so marking it read publishes nothing more; it runs
    // after the patch and from the group id alone, whatever the signals of the patch did to the list.
    const QPointer<GroupListSync> self(this);
    m_list.replaceEntry(slot, GroupWithPreview(std::move(d)), true);
    if (self)
        m_list.actions().markRead(*groupId);
    return true;
}

void GroupListSync::applyMessageUpdate(const QJsonObject &row)
{
    if (m_disposed)
        return;
    const std::optional<QString> groupId = text(row, "group_id");
    if (!groupId)
        return;
    // Kept even when the group has no entry yet, as the running load may bring it. A replay that
    // changes nothing publishes nothing, thanks to the comparison below.
    keepForReload([this, row] { applyMessageUpdate(row); });
    if (!m_list.hasList())
        return;
    const AllGroupsNotifier::Slot *slot = m_list.slotOf(*groupId);
    if (!slot)
        return;
    group_patches::UpdatePatch patch = group_patches::afterUpdate(slot->entry, row, m_userId);
    if (!(patch.data == slot->entry.data()))
        m_list.replaceEntry(slot, GroupWithPreview(std::move(patch.data)), false);
    // A patch can also ask for a full load, whether or not it changed the entry; going through the
    // reconcile lets many edits share one.
    if (patch.reconcile)
        scheduleReconcile();
}

} // namespace kv
