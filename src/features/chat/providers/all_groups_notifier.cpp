#include "features/chat/providers/all_groups_notifier.h"
#include "features/chat/providers/messages_notifier.h"

#include "features/chat/providers/active_chat.h"
#include "features/chat/providers/all_groups_load.h"
#include "features/chat/providers/chat_drafts.h"
#include "features/chat/providers/group_member_mutes.h"
#include "features/chat/providers/group_read_states.h"
#include "models/json_fields.h"
#include "models/wire_time.h"
#include "providers/current_user.h"
#include "providers/profiles_providers.h"
#include "services/backend/realtime_guard.h"
#include "services/backend/retry_backoff.h"
#include "state/provider_scope.h"
#include "supabase/supabase_client.h"
#include "utils/log.h"

#include <QJsonArray>

namespace kv {

using supabase::ChannelStatus;
using supabase::PostgresChangeFilter;
using supabase::PostgresChangePayload;
using supabase::PostgrestQuery;
using supabase::PostgrestResponse;
using supabase::RealtimeChannel;

namespace {

constexpr qint64 kMarkReadSpacingMs = 2000;
constexpr qint64 kReconcileDelayMs = 2000;
constexpr qint64 kReconcileMaxMs = 10000;
constexpr qint64 kMembersInvalidateSpacingMs = 60000;
constexpr qint64 kAwayReloadMs = 60000;

std::function<int()> &rejoinDelayOverride()
{
    static std::function<int()> f;
    return f;
}

std::optional<QString> text(const QJsonObject &row, const char *key)
{
    return json::optText(row.value(QLatin1String(key)));
}

bool hasValue(const QJsonObject &row, const char *key)
{
    const QJsonValue v = row.value(QLatin1String(key));
    return !v.isUndefined() && !v.isNull();
}

PostgrestQuery markReadCall(const QString &groupId)
{
    QJsonObject params;
    params.insert(QStringLiteral("p_group_id"), groupId);
    return supabase::supabaseClient()->rpc(QStringLiteral("mark_group_read"), params);
}

std::function<QCoro::Task<Result<PostgrestResponse>>()> markReadCaller(const QString &groupId)
{
    return [groupId] {
        const PostgrestQuery q = markReadCall(groupId);
        return q.execute();
    };
}

PostgrestQuery ownRowUpdate(const QString &groupId, const QString &userId, const QJsonObject &values)
{
    PostgrestQuery q = supabase::supabaseClient()->from(QStringLiteral("group_members"));
    q.update(values).eq(QStringLiteral("group_id"), groupId).eq(QStringLiteral("user_id"), userId);
    return q;
}

PostgrestQuery membershipCheck(const QString &groupId, const QString &userId)
{
    PostgrestQuery q = supabase::supabaseClient()->from(QStringLiteral("group_members"));
    q.select(QStringLiteral("group_id"))
        .eq(QStringLiteral("group_id"), groupId)
        .eq(QStringLiteral("user_id"), userId)
        .limit(1);
    return q;
}

QJsonObject readSyncPayload(const QString &groupId)
{
    QJsonObject o;
    o.insert(QStringLiteral("group_id"), groupId);
    return o;
}

QString readSyncedEvent()
{
    return QStringLiteral("read_synced");
}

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

} // namespace

// ---- life

AllGroupsNotifier::AllGroupsNotifier(Ref ref, QString userId, QObject *parent)
    : QAbstractListModel(parent), m_ref(std::move(ref)), m_userId(std::move(userId))
{
    if (m_userId.isEmpty()) {
        m_hasList = true; // signed out: an empty list, nothing opened
        return;
    }
    GroupListHandOver::install(this);
    // The message list asks the group list for a group's type (a notification channel refuses root posts).
    QPointer<AllGroupsNotifier> self(this);
    MessagesNotifier::setGroupTypeLookup([self](const QString &groupId) -> std::optional<QString> {
        if (!self)
            return std::nullopt;
        const auto group = self->groupById(groupId);
        return group ? std::optional<QString>(group->type()) : std::nullopt;
    });
    subscribe();
    refresh();
}

AllGroupsNotifier::~AllGroupsNotifier()
{
    dispose();
    if (m_refreshing)
        m_refreshing->set(false); // callers waiting on a reload are released
}

void AllGroupsNotifier::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    GroupListHandOver::uninstall(this);
    m_reconcileTimer.stop();
    m_rejoinTimer.stop();
    m_markReadTimers.clear();
    if (m_previewGuard)
        m_previewGuard->dispose();
    if (m_readSyncGuard)
        m_readSyncGuard->dispose();
    delete m_previewGuard.data();
    delete m_readSyncGuard.data();
}

void AllGroupsNotifier::setRejoinDelayForTesting(std::function<int()> delayMs)
{
    rejoinDelayOverride() = std::move(delayMs);
}

// ---- reading

AllGroupsNotifier::State AllGroupsNotifier::state() const
{
    if (m_error && !m_hasList)
        return State::failure(*m_error);
    if (!m_hasList)
        return State::loading();
    return State::data(groups());
}

const AllGroupsNotifier::List &AllGroupsNotifier::groups() const
{
    if (!m_snapshot) {
        List list;
        list.reserve(qsizetype(m_rows.size()));
        for (const auto &slot : m_rows)
            list.append(slot->entry);
        m_snapshot = std::move(list);
    }
    return *m_snapshot;
}

const GroupWithPreview *AllGroupsNotifier::find(const QString &groupId) const
{
    const Slot *slot = slotOf(groupId);
    return slot ? &slot->entry : nullptr;
}

std::optional<GroupWithPreview> AllGroupsNotifier::groupById(const QString &groupId) const
{
    const Slot *slot = slotOf(groupId);
    if (!slot)
        return std::nullopt;
    return slot->entry;
}

QVariant AllGroupsNotifier::entry(const QString &groupId) const
{
    const std::optional<GroupWithPreview> g = groupById(groupId);
    return g ? QVariant::fromValue(*g) : QVariant();
}

int AllGroupsNotifier::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AllGroupsNotifier::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() < 0 || index.row() >= int(m_rows.size()))
        return {};
    const GroupWithPreview &g = m_rows[size_t(index.row())]->entry;
    switch (role) {
    case Qt::DisplayRole:
    case DisplayNameRole: return g.displayName();
    case EntryRole: return QVariant::fromValue(g);
    case IdRole: return g.id();
    case TypeRole: return g.type();
    case DisplayAvatarRole: return g.displayAvatarText();
    case LastMessageContentRole: return g.lastMessageContentText();
    case LastMessageContentTypeRole: return g.lastMessageContentTypeText();
    case LastMessageAtRole: return g.lastMessageAtOrInvalid();
    case LastMessageSenderRole: return g.lastMessageSenderText();
    case LastMessageSenderIdRole: return g.lastMessageSenderIdText();
    case LastMessageRecalledRole: return g.lastMessageRecalled();
    case UnreadCountRole: return g.unreadCount();
    case IsMutedRole: return g.isMuted();
    case PinnedRole: return g.pinned();
    case TagIdRole: return g.tagIdText();
    case DmPeerIdRole: return g.dmPeerIdText();
    case DmPeerLastReadAtRole: return g.dmPeerLastReadAtOrInvalid();
    case SeenByRole: return g.seenBy();
    case IsDmRole: return g.isDm();
    case IsTopicGroupRole: return g.isTopicGroup();
    case IsEmptyDmRole: return g.isEmptyDm();
    case PreviewSourceRole: return QVariant::fromValue(g.previewSource());
    case SortTimeRole: return g.sortTime();
    default: return {};
    }
}

QHash<int, QByteArray> AllGroupsNotifier::roleNames() const
{
    return {
        {EntryRole, "entry"},
        {IdRole, "groupId"},
        {TypeRole, "type"},
        {DisplayNameRole, "displayName"},
        {DisplayAvatarRole, "displayAvatar"},
        {LastMessageContentRole, "lastMessageContent"},
        {LastMessageContentTypeRole, "lastMessageContentType"},
        {LastMessageAtRole, "lastMessageAt"},
        {LastMessageSenderRole, "lastMessageSender"},
        {LastMessageSenderIdRole, "lastMessageSenderId"},
        {LastMessageRecalledRole, "lastMessageRecalled"},
        {UnreadCountRole, "unreadCount"},
        {IsMutedRole, "isMuted"},
        {PinnedRole, "pinned"},
        {TagIdRole, "tagId"},
        {DmPeerIdRole, "dmPeerId"},
        {DmPeerLastReadAtRole, "dmPeerLastReadAt"},
        {SeenByRole, "seenBy"},
        {IsDmRole, "isDm"},
        {IsTopicGroupRole, "isTopicGroup"},
        {IsEmptyDmRole, "isEmptyDm"},
        {PreviewSourceRole, "previewSource"},
        {SortTimeRole, "sortTime"},
    };
}

// ---- publishing

qint64 AllGroupsNotifier::chatPart(const GroupWithPreview &g)
{
    const QString &t = g.type();
    return t == QLatin1String("normal") || t == QLatin1String("dm") || t == QLatin1String("topic") ? g.unreadCount()
                                                                                                  : 0;
}

qint64 AllGroupsNotifier::notifPart(const GroupWithPreview &g)
{
    return g.type() == QLatin1String("bot") ? g.unreadCount() : 0;
}

void AllGroupsNotifier::recountUnread()
{
    qint64 chat = 0, notif = 0;
    for (const auto &slot : m_rows) {
        chat += chatPart(slot->entry);
        notif += notifPart(slot->entry);
    }
    const bool changed = chat != m_chatUnread || notif != m_notifUnread;
    m_chatUnread = chat;
    m_notifUnread = notif;
    if (changed)
        Q_EMIT unreadCountsChanged();
}

void AllGroupsNotifier::moveRow(int from, int to)
{
    const auto at = m_rows.begin();
    if (from < to)
        std::rotate(at + from, at + from + 1, at + to + 1);
    else
        std::rotate(at + to, at + from, at + from + 1);
    for (int i = std::min(from, to), last = std::max(from, to); i <= last; ++i)
        m_rows[size_t(i)]->row = i;
}

int AllGroupsNotifier::placeFor(const GroupWithPreview &entry, int row) const
{
    // The other rows, in order, with `row` left out.
    const int n = int(m_rows.size()) - 1;
    const auto other = [&](int k) -> const GroupWithPreview & { return m_rows[size_t(k < row ? k : k + 1)]->entry; };
    // The pinned rows come first: the section ends where they do.
    int lo = 0, hi = n;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (other(mid).pinned())
            lo = mid + 1;
        else
            hi = mid;
    }
    if (entry.pinned()) {
        hi = lo;
        lo = 0;
    } else {
        hi = n;
    }
    // After every row it does not sort before, so equal entries keep their order.
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (GroupWithPreview::compareForList(entry, other(mid)) < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

void AllGroupsNotifier::publishList(List next)
{
    if (m_disposed)
        return;
    // One entry per id; a later duplicate is dropped.
    QHash<QString, int> nextIndex;
    nextIndex.reserve(next.size());
    for (qsizetype i = 0; i < next.size();) {
        if (nextIndex.contains(next.at(i).id())) {
            next.removeAt(i);
            continue;
        }
        nextIndex.insert(next.at(i).id(), int(i));
        ++i;
    }

    if (m_rows.empty() && !next.isEmpty()) {
        beginInsertRows(QModelIndex(), 0, int(next.size()) - 1);
        m_rows.reserve(size_t(next.size()));
        m_byId.reserve(next.size());
        for (GroupWithPreview &g : next) {
            auto slot = std::make_unique<Slot>(Slot{std::move(g), int(m_rows.size())});
            m_byId.insert(slot->entry.id(), slot.get());
            m_rows.push_back(std::move(slot));
        }
        m_snapshot.reset();
        endInsertRows();
    } else {
        // Rows that went away, in runs from the end.
        for (int i = int(m_rows.size()) - 1; i >= 0;) {
            if (nextIndex.contains(m_rows[size_t(i)]->entry.id())) {
                --i;
                continue;
            }
            int first = i;
            while (first > 0 && !nextIndex.contains(m_rows[size_t(first - 1)]->entry.id()))
                --first;
            beginRemoveRows(QModelIndex(), first, i);
            for (int k = first; k <= i; ++k)
                m_byId.remove(m_rows[size_t(k)]->entry.id());
            m_rows.erase(m_rows.begin() + first, m_rows.begin() + i + 1);
            for (int k = first; k < int(m_rows.size()); ++k)
                m_rows[size_t(k)]->row = k;
            m_snapshot.reset();
            endRemoveRows();
            i = first - 1;
        }
        // Then row by row: keep, move up from below, or insert. Rows above i are settled already.
        for (int i = 0; i < int(next.size()); ++i) {
            GroupWithPreview &want = next[i];
            if (Slot *slot = slotOf(want.id())) {
                if (slot->row != i) {
                    beginMoveRows(QModelIndex(), slot->row, slot->row, QModelIndex(), i);
                    moveRow(slot->row, i);
                    m_snapshot.reset();
                    endMoveRows();
                }
                if (!(slot->entry == want)) {
                    slot->entry = std::move(want);
                    m_snapshot.reset();
                    Q_EMIT dataChanged(index(i), index(i));
                }
            } else {
                beginInsertRows(QModelIndex(), i, i);
                auto fresh = std::make_unique<Slot>(Slot{std::move(want), i});
                m_byId.insert(fresh->entry.id(), fresh.get());
                m_rows.insert(m_rows.begin() + i, std::move(fresh));
                for (int k = i + 1; k < int(m_rows.size()); ++k)
                    m_rows[size_t(k)]->row = k;
                m_snapshot.reset();
                endInsertRows();
            }
        }
    }
    m_snapshot.reset();
    m_hasList = true;
    m_error.reset();
    recountUnread();
    Q_EMIT stateChanged();
}

void AllGroupsNotifier::updateEntry(Slot *slot, GroupWithPreview entry, bool resort)
{
    if (m_disposed || !slot)
        return;
    const int row = slot->row;
    const qint64 chat = m_chatUnread - chatPart(slot->entry) + chatPart(entry);
    const qint64 notif = m_notifUnread - notifPart(slot->entry) + notifPart(entry);
    const int target = resort ? placeFor(entry, row) : row;
    if (target != row) {
        beginMoveRows(QModelIndex(), row, row, QModelIndex(), target > row ? target + 1 : target);
        moveRow(row, target);
        m_snapshot.reset();
        endMoveRows();
    }
    const QString groupId = entry.id(); // receivers of the signals below may replace the whole list
    slot->entry = std::move(entry);
    m_snapshot.reset();
    Q_EMIT dataChanged(index(target), index(target));
    if (chat != m_chatUnread || notif != m_notifUnread) {
        m_chatUnread = chat;
        m_notifUnread = notif;
        Q_EMIT unreadCountsChanged();
    }
    Q_EMIT entryChanged(groupId);
}

void AllGroupsNotifier::setError(Error error)
{
    m_error = std::move(error);
    Q_EMIT stateChanged();
}

// ---- reloads

QCoro::Task<> AllGroupsNotifier::refresh()
{
    if (m_disposed)
        co_return;
    PendingResult<bool> done;
    if (m_refreshing) {
        m_refreshAgain = true;
        done = *m_refreshing;
    } else {
        m_refreshing = done;
        refreshLoop(done);
    }
    co_await done.wait();
}

QCoro::Task<> AllGroupsNotifier::refreshLoop(PendingResult<bool> done)
{
    QPointer<AllGroupsNotifier> self(this);
    m_reconcileTimer.stop();
    m_reconcileSince.reset();
    do {
        m_refreshAgain = false;
        const QString userId = m_userId;
        if (userId.isEmpty())
            break;
        Result<List> r = co_await fetchGroupList(userId);
        if (!self || m_disposed) {
            done.set(false);
            co_return;
        }
        if (r.ok())
            publishList(std::move(r).value());
        else if (!m_hasList)
            setError(r.error());
        else
            logLine(u"[groups] ", QStringLiteral("tải lại danh sách nhóm lỗi: ") + r.error().toString());
    } while (m_refreshAgain);
    m_refreshing.reset();
    done.set(true);
}

void AllGroupsNotifier::scheduleReconcile()
{
    if (m_disposed)
        return;
    const QDateTime now = clock().now();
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
        m_reconcileSince.reset();
        refresh();
    }
}

void AllGroupsNotifier::onRejoined()
{
    if (m_disposed)
        return;
    m_rejoinTimer.stop();
    const int delay = rejoinDelayOverride() ? rejoinDelayOverride()()
                                            : std::uniform_int_distribution<int>(0, 2999)(m_random);
    m_rejoinTimer.start(delay, [this] { refresh(); });
}

void AllGroupsNotifier::onVisibilityChanged(const std::optional<AppVisibilityState> &previous,
                                            const AppVisibilityState &next)
{
    if (m_disposed || m_userId.isEmpty())
        return;
    const bool wasAway = !previous || previous->visibility != AppVisibility::foreground;
    if (wasAway && next.visibility == AppVisibility::foreground && next.lastBackgroundAt
        && next.lastBackgroundAt->msecsTo(clock().now()) > kAwayReloadMs)
        refresh();
}

// ---- channels

void AllGroupsNotifier::subscribe()
{
    QPointer<AllGroupsNotifier> self(this);
    auto previewChannel = [self](const QString &topic) -> RealtimeChannel * {
        supabase::SupabaseClient *c = supabase::supabaseClient();
        if (!c || !self)
            return nullptr;
        RealtimeChannel *ch = c->channel(topic);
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
        ch->onBroadcast(readSyncedEvent(), [self](const QJsonObject &message) {
            if (self)
                self->onReadSynced(message);
        });
        return ch;
    };
    m_readSyncGuard = new RealtimeGuard(QStringLiteral("read-sync:") + m_userId, readSyncChannel, {}, false, this);
    m_previewGuard->start();
    m_readSyncGuard->start();
}

void AllGroupsNotifier::onMessageInsert(const PostgresChangePayload &payload)
{
    const QJsonObject &row = payload.newRecord;
    if (!applyIncomingMessage(row)) {
        if (const std::optional<QString> groupId = text(row, "group_id"))
            reconcileIfMember(*groupId);
    }
}

void AllGroupsNotifier::onReadSynced(const QJsonObject &message)
{
    const QJsonValue inner = message.value(QLatin1String("payload"));
    const QJsonObject payload = inner.isObject() ? inner.toObject() : message;
    const QJsonValue groupId = payload.value(QLatin1String("group_id"));
    if (groupId.isString())
        setLocalUnread(groupId.toString());
}

std::optional<QString> AllGroupsNotifier::senderName(const std::optional<QString> &senderId) const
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

bool AllGroupsNotifier::applyIncomingMessage(const QJsonObject &row)
{
    if (m_disposed || !m_hasList)
        return false;
    const std::optional<QString> groupId = text(row, "group_id");
    if (!groupId)
        return false;
    Slot *slot = slotOf(*groupId);
    if (!slot)
        return false;
    const std::optional<QString> senderId = text(row, "sender_id");
    const std::optional<QDateTime> createdAt = parseWireTime(row.value(QLatin1String("created_at")));
    const bool viewing = isViewingChat(*groupId);
    const bool fromOther = senderId && *senderId != m_userId;
    const bool unread = fromOther && !viewing;

    const std::optional<QString> name = senderName(senderId);
    const std::optional<QString> id = text(row, "id");
    // The new entry starts from a copy of the old one's fields; nothing below reads the slot again
    // once the entry is handed over.
    GroupWithPreview::Data d = slot->entry.data();
    if (slot->entry.isTopicGroup() && !hasValue(row, "reply_to"))
        d.topicPost = MessagePreview(id, text(row, "content"), text(row, "content_type"), name, senderId,
                                     json::flag(row.value(QLatin1String("recalled"))),
                                     json::optObject(row.value(QLatin1String("metadata"))));
    if (const auto content = text(row, "content"))
        d.lastMessageContent = content;
    if (const auto contentType = text(row, "content_type"))
        d.lastMessageContentType = contentType;
    if (createdAt)
        d.lastMessageAt = createdAt;
    d.lastMessageSender = name;
    d.lastMessageSenderId = senderId;
    d.lastMessageRecalled = false;
    d.lastMessageMetadata = json::optObject(row.value(QLatin1String("metadata")));
    d.unreadCount = viewing ? 0 : d.unreadCount + (unread ? 1 : 0);
    if (!(id && id == d.lastMessageId))
        d.seenBy.clear();
    d.lastMessageId = id;
    if (!(viewing && fromOther)) {
        updateEntry(slot, GroupWithPreview(std::move(d)), true);
        return true;
    }
    // Read on screen: the entry already counts 0, so marking it read publishes nothing more; it runs
    // after the patch and from the group id alone, whatever the signals above did to the list.
    const QPointer<AllGroupsNotifier> self(this);
    const QString readId = *groupId;
    updateEntry(slot, GroupWithPreview(std::move(d)), true);
    if (self)
        markRead(readId);
    return true;
}

void AllGroupsNotifier::applyLocalInsert(const QJsonObject &row)
{
    applyIncomingMessage(row);
}

void AllGroupsNotifier::applyLocalEdit(const QJsonObject &row)
{
    applyMessageUpdate(row);
}

void AllGroupsNotifier::applyMessageUpdate(const QJsonObject &row)
{
    if (m_disposed || !m_hasList)
        return;
    const std::optional<QString> groupId = text(row, "group_id");
    if (!groupId)
        return;
    Slot *slot = slotOf(*groupId);
    if (!slot)
        return;
    const GroupWithPreview &old = slot->entry; // read only until the update below
    const bool recalled = json::flag(row.value(QLatin1String("recalled")));
    const std::optional<QString> id = text(row, "id");
    bool isLast = false;
    if (old.lastMessageId()) {
        isLast = id && *id == *old.lastMessageId();
    } else {
        const std::optional<QDateTime> createdAt = parseWireTime(row.value(QLatin1String("created_at")));
        isLast = createdAt && old.lastMessageAt() && !(*createdAt < *old.lastMessageAt());
    }
    const bool isTopic = old.topicPost() && id && old.topicPost()->id() == id;
    const bool hasMetadata = row.contains(QLatin1String("metadata"));
    const std::optional<QJsonObject> metadata = json::optObject(row.value(QLatin1String("metadata")));
    const std::optional<QString> content = text(row, "content");
    const std::optional<QString> contentType = text(row, "content_type");

    GroupWithPreview::Data d = old.data();
    if (recalled) {
        if (isLast && !d.lastMessageRecalled)
            d.lastMessageRecalled = true;
        if (isTopic && !d.topicPost->recalled())
            d.topicPost = d.topicPost->withRecalled(true);
    } else {
        const auto differs = [&](const std::optional<QString> &oldContent, const std::optional<QString> &oldType) {
            return (content && content != oldContent) || (contentType && contentType != oldType);
        };
        if (isLast && differs(d.lastMessageContent, d.lastMessageContentType)) {
            if (content)
                d.lastMessageContent = content;
            if (contentType)
                d.lastMessageContentType = contentType;
            if (hasMetadata)
                d.lastMessageMetadata = metadata;
            if (id)
                d.lastMessageId = id;
        }
        if (isTopic && differs(d.topicPost->content(), d.topicPost->contentType())) {
            MessagePreview post = *d.topicPost;
            if (content)
                post = post.withContent(*content);
            if (contentType)
                post = post.withContentType(*contentType);
            if (hasMetadata)
                post = post.withMetadata(metadata);
            d.topicPost = post;
        }
    }
    const qint64 unreadBefore = old.unreadCount();
    if (!(d == old.data()))
        updateEntry(slot, GroupWithPreview(std::move(d)), false);
    if (recalled && unreadBefore > 0)
        scheduleReconcile();
}

void AllGroupsNotifier::onMemberChange(const PostgresChangePayload &payload)
{
    if (m_disposed || m_userId.isEmpty())
        return;
    const auto pick = [&](const char *key) {
        std::optional<QString> v = text(payload.newRecord, key);
        return v ? v : text(payload.oldRecord, key);
    };
    const std::optional<QString> groupId = pick("group_id");
    const std::optional<QString> userId = pick("user_id");
    if (!groupId)
        return;
    const bool own = userId && *userId == m_userId;
    ProviderContainer *container = m_ref.container();

    if (payload.eventType == QLatin1String("INSERT") || payload.eventType == QLatin1String("DELETE")) {
        if (container)
            container->invalidate(groupMembersProvider(*groupId));
        if (GroupReadStatesNotifier *n = GroupReadStatesNotifier::find(*groupId))
            n->reload();
        if (GroupMemberMutesNotifier *n = GroupMemberMutesNotifier::find(*groupId))
            n->refetch();
        if (own)
            scheduleReconcile();
        return;
    }
    if (payload.eventType != QLatin1String("UPDATE"))
        return;
    const QJsonObject &row = payload.newRecord;
    if (userId) {
        if (GroupMemberMutesNotifier *n = GroupMemberMutesNotifier::find(*groupId))
            n->applyMute(*userId, json::flag(row.value(QLatin1String("muted"))),
                         parseWireTime(row.value(QLatin1String("muted_until"))));
    }
    const QDateTime now = clock().now();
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

QCoro::Task<> AllGroupsNotifier::reconcileIfMember(QString groupId)
{
    if (m_notMemberGroups.contains(groupId) || m_memberChecks.contains(groupId) || m_userId.isEmpty())
        co_return;
    QPointer<AllGroupsNotifier> self(this);
    m_memberChecks.insert(groupId);
    if (!supabase::supabaseClient()) {
        m_memberChecks.remove(groupId);
        co_return;
    }
    const PostgrestQuery q = membershipCheck(groupId, m_userId);
    const Result<PostgrestResponse> r = co_await q.execute();
    if (!self)
        co_return;
    m_memberChecks.remove(groupId);
    if (!r.ok() || m_disposed)
        co_return; // the next message of the group checks again
    if (r.value().data.toArray().isEmpty())
        m_notMemberGroups.insert(groupId);
    else
        scheduleReconcile();
}

// ---- read marks

void AllGroupsNotifier::setLocalUnread(const QString &groupId)
{
    if (!m_hasList)
        return;
    Slot *slot = slotOf(groupId);
    if (!slot || slot->entry.unreadCount() == 0)
        return;
    updateEntry(slot, slot->entry.withUnreadCount(0), false);
}

QCoro::Task<> AllGroupsNotifier::markRead(QString groupId)
{
    if (m_userId.isEmpty() || m_disposed)
        co_return;
    QPointer<AllGroupsNotifier> self(this);
    setLocalUnread(groupId);
    const QDateTime now = clock().now();
    const auto last = m_lastMarkReadAt.constFind(groupId);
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
        QPointer<RealtimeChannel> channel = m_readSyncGuard ? m_readSyncGuard->channel() : nullptr;
        if (channel && channel->state() == RealtimeChannel::State::Joined) {
            const QString event = readSyncedEvent();
            const QJsonObject payload = readSyncPayload(groupId);
            QCoro::Task<Result<void>> send = channel->sendBroadcast(event, payload);
            const Result<void> sent = co_await std::move(send);
            Q_UNUSED(sent); // another device missing the news is caught up by its next reload
        }
        co_return;
    }
    if (m_markReadTimers.count(groupId))
        co_return;
    auto timer = std::make_unique<Timer>();
    timer->start(kMarkReadSpacingMs - since, [this, groupId] {
        const QString id = groupId; // the erase below destroys this callback with its captures
        m_markReadTimers.erase(id);
        if (isViewingChat(id))
            markRead(id);
    });
    m_markReadTimers.emplace(groupId, std::move(timer));
}

void AllGroupsNotifier::applyPeerMemberUpdate(const QString &groupId, const QString &userId, const QJsonObject &row)
{
    const std::optional<QDateTime> readAt = parseWireTime(row.value(QLatin1String("last_read_at")));
    if (m_hasList) {
        if (Slot *slot = slotOf(groupId)) {
            const GroupWithPreview &old = slot->entry; // read only until the update below
            GroupWithPreview::Data d = old.data();
            if (old.isDm() && readAt != d.dmPeerLastReadAt)
                d.dmPeerLastReadAt = readAt;
            if (!userId.isEmpty() && readAt && d.lastMessageAt && d.lastMessageSenderId
                && *d.lastMessageSenderId == m_userId && !d.seenBy.contains(userId)
                && !(*readAt < d.lastMessageAt->addMSecs(-1000)))
                d.seenBy.append(userId);
            if (!(d == old.data()))
                updateEntry(slot, GroupWithPreview(std::move(d)), false);
        }
    }
    if (!userId.isEmpty())
        if (GroupReadStatesNotifier *n = GroupReadStatesNotifier::find(groupId))
            n->applyReadState(userId, readAt);
}

// ---- own settings

void AllGroupsNotifier::applyMyMemberUpdate(const QString &groupId, const QJsonObject &row)
{
    if (!m_hasList)
        return;
    Slot *slot = slotOf(groupId);
    if (!slot)
        return;
    const GroupWithPreview &old = slot->entry; // read only until the update below
    GroupWithPreview::Data d = old.data();
    const QJsonValue muted = row.value(QLatin1String("muted"));
    const QJsonValue pinned = row.value(QLatin1String("pinned"));
    const bool nextMuted = muted.isBool() ? muted.toBool() : d.muted;
    const std::optional<QDateTime> nextMutedUntil = parseWireTime(row.value(QLatin1String("muted_until")));
    const bool nextPinned = pinned.isBool() ? pinned.toBool() : d.pinned;
    const std::optional<QDateTime> nextPinnedAt = parseWireTime(row.value(QLatin1String("pinned_at")));
    const std::optional<QString> nextTag =
        row.contains(QLatin1String("tag_id")) ? text(row, "tag_id") : d.tagId;
    const std::optional<QDateTime> lastReadAt = parseWireTime(row.value(QLatin1String("last_read_at")));

    bool resort = false;
    if (nextMuted != d.muted || nextMutedUntil != d.mutedUntil || nextPinned != d.pinned
        || nextPinnedAt != d.pinnedAt || nextTag != d.tagId) {
        resort = nextPinned != d.pinned || nextPinnedAt != d.pinnedAt;
        d.muted = nextMuted;
        d.mutedUntil = nextMutedUntil;
        d.pinned = nextPinned;
        d.pinnedAt = nextPinnedAt;
        d.tagId = nextTag;
    }
    if (d.unreadCount != 0 && lastReadAt && d.lastMessageAt && !(*lastReadAt < *d.lastMessageAt))
        d.unreadCount = 0;
    if (!(d == old.data()))
        updateEntry(slot, GroupWithPreview(std::move(d)), resort);
}

QCoro::Task<> AllGroupsNotifier::writeOwnRow(QString groupId, QJsonObject values)
{
    QPointer<AllGroupsNotifier> self(this);
    if (!supabase::supabaseClient())
        co_return;
    const PostgrestQuery q = ownRowUpdate(groupId, m_userId, values);
    const Result<PostgrestResponse> r = co_await q.execute();
    if (r.ok() || !self || m_disposed)
        co_return;
    logLine(u"[groups] ", QStringLiteral("lưu cài đặt nhóm lỗi: ") + r.error().toString());
    co_await refresh(); // puts the backend's state back
}

QCoro::Task<> AllGroupsNotifier::setMute(QString groupId, bool muted, std::optional<QDateTime> until)
{
    if (m_userId.isEmpty() || m_disposed)
        co_return;
    const std::optional<QDateTime> end = muted ? until : std::nullopt;
    if (Slot *slot = slotOf(groupId))
        updateEntry(slot, slot->entry.withMuted(muted).withMutedUntil(end), false);
    co_await writeOwnRow(groupId, muteValues(muted, end));
}

QCoro::Task<> AllGroupsNotifier::setPinned(QString groupId, bool pinned)
{
    if (m_userId.isEmpty() || m_disposed)
        co_return;
    const std::optional<QDateTime> at = pinned ? std::optional<QDateTime>(clock().now().toLocalTime()) : std::nullopt;
    if (Slot *slot = slotOf(groupId))
        updateEntry(slot, slot->entry.withPinned(pinned).withPinnedAt(at), true);
    co_await writeOwnRow(groupId, pinValues(pinned, at));
}

QCoro::Task<> AllGroupsNotifier::setTag(QString groupId, std::optional<QString> tagId)
{
    if (m_userId.isEmpty() || m_disposed)
        co_return;
    if (Slot *slot = slotOf(groupId))
        updateEntry(slot, slot->entry.withTagId(tagId), false);
    co_await writeOwnRow(groupId, tagValues(tagId));
}

void AllGroupsNotifier::clearTagLocally(const QString &tagId)
{
    if (!m_hasList || m_disposed)
        return;
    QStringList tagged;
    for (const auto &slot : m_rows)
        if (slot->entry.tagId() == tagId)
            tagged.append(slot->entry.id());
    for (const QString &groupId : std::as_const(tagged))
        if (Slot *slot = slotOf(groupId)) // looked up again: a receiver may have changed the list
            updateEntry(slot, slot->entry.withTagId(std::nullopt), false);
}

void AllGroupsNotifier::mute(const QString &groupId, bool muted, const QDateTime &until)
{
    setMute(groupId, muted, until.isValid() ? std::optional<QDateTime>(until) : std::nullopt);
}

void AllGroupsNotifier::tag(const QString &groupId, const QString &tagId)
{
    setTag(groupId, tagId.isEmpty() ? std::nullopt : std::optional<QString>(tagId));
}

// ---- providers

namespace {

// Which changes of the group list a computed value follows.
enum class Follows {
    everything,   // the whole list and every entry
    oneGroup,     // the whole list and the entries of one group id
    unreadCounts, // the badge sums only
};

// A value computed from the group list, republished only when it changes.
template<typename T>
std::shared_ptr<T> followGroupList(Ref &ref, std::function<T(const AllGroupsNotifier &)> compute,
                                   Follows follows = Follows::everything, const QString &groupId = {})
{
    const std::shared_ptr<AllGroupsNotifier> list = ref.watch(allGroupsProvider);
    if (!list)
        return std::make_shared<T>();
    auto last = std::make_shared<T>(compute(*list));
    AllGroupsNotifier *n = list.get();
    auto recompute = [ref, compute, last, n]() mutable {
        T now = compute(*n);
        if (now == *last)
            return;
        *last = now;
        ref.setValue(std::make_shared<T>(std::move(now)));
    };
    QList<QMetaObject::Connection> conns;
    if (follows == Follows::unreadCounts) {
        conns << QObject::connect(n, &AllGroupsNotifier::unreadCountsChanged, n, recompute);
    } else {
        conns << QObject::connect(n, &AllGroupsNotifier::stateChanged, n, recompute);
        conns << QObject::connect(n, &AllGroupsNotifier::entryChanged, n,
                                  [recompute, follows, groupId](const QString &changed) mutable {
                                      if (follows == Follows::everything || changed == groupId)
                                          recompute();
                                  });
    }
    ref.onDispose([conns] {
        for (const QMetaObject::Connection &c : conns)
            QObject::disconnect(c);
    });
    return std::make_shared<T>(*last);
}

bool isChatType(const QString &type)
{
    return type == QLatin1String("normal") || type == QLatin1String("dm") || type == QLatin1String("topic");
}

} // namespace

const Provider<AllGroupsNotifier> allGroupsProvider{
    QStringLiteral("allGroupsProvider"),
    [](Ref &ref) {
        const QString userId = *ref.watch(currentUserIdProvider);
        auto notifier = std::make_shared<AllGroupsNotifier>(ref, userId);
        std::weak_ptr<AllGroupsNotifier> weak = notifier;
        ref.onDispose([weak] {
            if (auto n = weak.lock())
                n->dispose();
        });
        if (!userId.isEmpty()) {
            auto previous = std::make_shared<std::optional<AppVisibilityState>>();
            if (const auto now = ref.read(appVisibilityProvider))
                *previous = *now;
            ref.listen<AppVisibilityState>(appVisibilityProvider,
                                           [weak, previous](const std::shared_ptr<AppVisibilityState> &next) {
                                               if (!next)
                                                   return;
                                               if (auto n = weak.lock())
                                                   n->onVisibilityChanged(*previous, *next);
                                               *previous = *next;
                                           });
        }
        return notifier;
    },
    ProviderLifetime::KeepAlive};

const ProviderFamily<std::optional<GroupWithPreview>, QString> groupByIdProvider{
    QStringLiteral("groupByIdProvider"),
    [](Ref &ref, const QString &groupId) {
        return followGroupList<std::optional<GroupWithPreview>>(
            ref, [groupId](const AllGroupsNotifier &n) { return n.groupById(groupId); }, Follows::oneGroup, groupId);
    },
    ProviderLifetime::KeepAlive};

const Provider<AsyncValue<QList<GroupWithPreview>>> chatGroupsProvider{
    QStringLiteral("chatGroupsProvider"),
    [](Ref &ref) {
        const std::shared_ptr<AllGroupsNotifier> list = ref.watch(allGroupsProvider);
        using V = AsyncValue<QList<GroupWithPreview>>;
        auto compute = [](const AllGroupsNotifier &n) {
            V s = n.state();
            if (!s.hasValue() || s.hasError())
                return s;
            QList<GroupWithPreview> chats;
            for (const GroupWithPreview &g : s.value())
                if (isChatType(g.type()))
                    chats.append(g);
            return V::data(std::move(chats));
        };
        if (!list)
            return std::make_shared<V>(V::loading());
        AllGroupsNotifier *n = list.get();
        auto republish = [ref, compute, n]() mutable { ref.setValue(std::make_shared<V>(compute(*n))); };
        const QMetaObject::Connection whole = QObject::connect(n, &AllGroupsNotifier::stateChanged, n, republish);
        // A changed entry of another type leaves the filtered list as it was (a type never changes).
        const QMetaObject::Connection one = QObject::connect(
            n, &AllGroupsNotifier::entryChanged, n, [republish, n](const QString &groupId) mutable {
                const GroupWithPreview *g = n->find(groupId);
                if (!g || isChatType(g->type()))
                    republish();
            });
        ref.onDispose([whole, one] {
            QObject::disconnect(whole);
            QObject::disconnect(one);
        });
        return std::make_shared<V>(compute(*n));
    },
    ProviderLifetime::KeepAlive};

const Provider<qint64> chatUnreadCountProvider{
    QStringLiteral("chatUnreadCountProvider"), [](Ref &ref) {
        return followGroupList<qint64>(
            ref, [](const AllGroupsNotifier &n) { return n.chatUnreadCount(); }, Follows::unreadCounts);
    }};

const Provider<qint64> notifUnreadCountProvider{
    QStringLiteral("notifUnreadCountProvider"), [](Ref &ref) {
        return followGroupList<qint64>(
            ref, [](const AllGroupsNotifier &n) { return n.notifUnreadCount(); }, Follows::unreadCounts);
    }};

const ProviderFamily<std::optional<QDateTime>, QString> dmPeerLastReadProvider{
    QStringLiteral("dmPeerLastReadProvider"), [](Ref &ref, const QString &groupId) {
        return followGroupList<std::optional<QDateTime>>(
            ref,
            [groupId](const AllGroupsNotifier &n) {
                const GroupWithPreview *g = n.find(groupId);
                return g ? g->dmPeerLastReadAt() : std::nullopt;
            },
            Follows::oneGroup, groupId);
    }};


} // namespace kv
