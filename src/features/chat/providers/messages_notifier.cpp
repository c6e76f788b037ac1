#include "features/chat/providers/messages_notifier.h"

#include "features/chat/providers/messages_internal.h"
#include "models/wire_time.h"
#include "providers/app_visibility.h"
#include "providers/current_user.h"
#include "providers/profiles_providers.h"
#include "services/backend/realtime_guard.h"
#include "utils/clock.h"

#include <QSet>

#include <algorithm>
#include <tuple>

namespace kv {

using namespace messages_detail;
using supabase::Order;
using supabase::PostgrestQuery;
using supabase::supabaseClient;

namespace {

MessagesNotifier::GroupTypeLookup &groupTypeLookup()
{
    static MessagesNotifier::GroupTypeLookup lookup;
    return lookup;
}

QString catchUpStartFallback()
{
    return wireTimeText(clock().now().addSecs(-MessagesNotifier::kCatchUpWindowSecs));
}

// Pages run newest first by (created_at, id): rows sharing one time (one statement's rows share its
// transaction time) then have a fixed order, so a cursor can stand between two of them.
void newestFirst(PostgrestQuery &q)
{
    q.order(kCreatedAt, Order::Descending).order(kId, Order::Descending);
}

// Rows strictly after (or, with inclusive, at and after) the cursor row in newest-first order.
void olderThan(PostgrestQuery &q, const QString &createdAtRaw, const QString &id, bool inclusive)
{
    using supabase::Condition;
    q.or_({Condition::lt(kCreatedAt, createdAtRaw),
           Condition::allOf({Condition::eq(kCreatedAt, createdAtRaw),
                             inclusive ? Condition::lte(kId, id) : Condition::lt(kId, id)})});
}

// Rows strictly between two rows in newest-first order: after `newer` and before `older`.
void between(PostgrestQuery &q, const QString &newerAt, const QString &newerId, const QString &olderAt,
             const QString &olderId)
{
    using supabase::Condition;
    const Condition belowNewer = Condition::anyOf(
        {Condition::lt(kCreatedAt, newerAt),
         Condition::allOf({Condition::eq(kCreatedAt, newerAt), Condition::lt(kId, newerId)})});
    const Condition aboveOlder = Condition::anyOf(
        {Condition::gt(kCreatedAt, olderAt),
         Condition::allOf({Condition::eq(kCreatedAt, olderAt), Condition::gt(kId, olderId)})});
    q.or_({Condition::allOf({belowNewer, aboveOlder})});
}

// The microseconds below the millisecond of a backend time text ("…:00.123456+00:00" → 456).
int subMillisecondMicros(const QString &raw)
{
    const qsizetype dot = raw.indexOf(QLatin1Char('.'), 19);
    if (dot < 0)
        return 0;
    int micros = 0;
    int n = 0;
    for (qsizetype i = dot + 1; i < raw.size() && raw[i].isDigit() && n < 6; ++i, ++n)
        if (n >= 3)
            micros = micros * 10 + raw[i].digitValue();
    for (; n < 6; ++n)
        if (n >= 3)
            micros *= 10;
    return micros;
}

} // namespace

void MessagesNotifier::setGroupTypeLookup(GroupTypeLookup lookup)
{
    groupTypeLookup() = std::move(lookup);
}

bool MessagesNotifier::blocksBotRootPost(const std::optional<QString> &replyTo) const
{
    if (replyTo)
        return false;
    const GroupTypeLookup &lookup = groupTypeLookup();
    if (!lookup)
        return false;
    const std::optional<QString> type = lookup(m_groupId);
    return type && *type == QLatin1String("bot");
}

// ---- construction and disposal

MessagesNotifier::MessagesNotifier(Ref ref, QString groupId, QObject *parent)
    : QAbstractListModel(parent), m_ref(std::move(ref)), m_groupId(std::move(groupId)),
      m_channelStamp(clock().nowMs())
{
}

MessagesNotifier::~MessagesNotifier()
{
    dispose();
}

void MessagesNotifier::start()
{
    if (m_started || m_disposed)
        return;
    m_started = true;
    // Kept alive while the chat is open: the user filters hidden messages, the people name senders of
    // live inserts.
    m_ref.listen<QString>(currentUserIdProvider, [](const std::shared_ptr<QString> &) {});
    QPointer<MessagesNotifier> self(this);
    m_ref.listen<AsyncValue<QList<Profile>>>(allProfilesProvider, [self](const auto &) {
        if (self)
            self->m_profileIndexStale = true;
    });
    subscribe();
    loadInitial();
    // A return to the foreground catches up on what arrived meanwhile.
    auto wasForeground = std::make_shared<bool>(true);
    if (auto v = m_ref.read(appVisibilityProvider))
        *wasForeground = v->visibility == AppVisibility::foreground;
    m_ref.listen<AppVisibilityState>(appVisibilityProvider, [self, wasForeground](const auto &state) {
        const bool now = state && state->visibility == AppVisibility::foreground;
        const bool resumed = now && !*wasForeground;
        *wasForeground = now;
        if (resumed && self && self->mounted())
            self->catchUp();
    });
}

void MessagesNotifier::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    if (m_guard) {
        m_guard->dispose();
        delete m_guard.data();
    }
    m_guard.clear();
}

bool MessagesNotifier::mounted() const
{
    return !m_disposed && m_ref.mounted();
}

// ---- reading the list

QList<Message> MessagesNotifier::messages() const
{
    QList<Message> out;
    out.reserve(qsizetype(m_rows.size()));
    for (auto it = m_rows.rbegin(); it != m_rows.rend(); ++it)
        out.append(*it);
    return out;
}

std::optional<Message> MessagesNotifier::messageById(const QString &id) const
{
    return loaded(id);
}

std::optional<Message> MessagesNotifier::loaded(const QString &id) const
{
    const int pos = posOf(id);
    if (pos < 0)
        return std::nullopt;
    return m_rows[size_t(pos)];
}

int MessagesNotifier::rowOf(const QString &id) const
{
    const int pos = posOf(id);
    return pos < 0 ? -1 : count() - 1 - pos;
}

QString MessagesNotifier::userId() const
{
    if (!mounted())
        return {};
    Ref ref = m_ref;
    const std::shared_ptr<QString> id = ref.read(currentUserIdProvider);
    return id ? *id : QString();
}

// ---- model

int MessagesNotifier::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant MessagesNotifier::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    const Message &m = rowAt(index.row());
    switch (role) {
    case IdRole:
        return m.id();
    case MessageRole:
        return QVariant::fromValue(m);
    case SenderIdRole:
        return m.senderId();
    case SenderNameRole:
        return m.sender().displayName();
    case ContentRole:
        return m.content();
    case ContentTypeRole:
        return m.contentType();
    case CreatedAtRole:
        return m.createdAt();
    case IsPendingRole:
        return m.isPending();
    case RecalledRole:
        return m.recalled();
    case PinnedRole:
        return m.pinned();
    case EditedRole:
        return m.edited();
    case ReplyToRole:
        return m.replyToText();
    case MetadataRole:
        return m.metadataMap();
    default:
        return {};
    }
}

QHash<int, QByteArray> MessagesNotifier::roleNames() const
{
    return {
        {IdRole, "messageId"},       {MessageRole, "message"},       {SenderIdRole, "senderId"},
        {SenderNameRole, "senderName"}, {ContentRole, "content"},     {ContentTypeRole, "contentType"},
        {CreatedAtRole, "createdAt"}, {IsPendingRole, "isPending"},   {RecalledRole, "recalled"},
        {PinnedRole, "pinned"},       {EditedRole, "edited"},         {ReplyToRole, "replyTo"},
        {MetadataRole, "metadata"},
    };
}

// ---- storage primitives

int MessagesNotifier::posOf(const QString &id) const
{
    auto it = m_pos.constFind(id);
    if (it == m_pos.constEnd())
        return -1;
    if (*it - m_posBase < m_posClean)
        return *it - m_posBase;
    for (int i = m_posClean; i < count(); ++i)
        m_pos[m_rows[size_t(i)].id()] = i + m_posBase;
    m_posClean = count();
    return m_pos.value(id) - m_posBase;
}

void MessagesNotifier::insertAt(int row, const QList<Message> &newestFirst)
{
    if (newestFirst.isEmpty())
        return;
    const int k = int(newestFirst.size());
    const int n = count();
    const int pos = n - row; // insertion point in the oldest-first storage
    beginInsertRows(QModelIndex(), row, row + k - 1);
    if (pos == 0) {
        // Older rows in front: every position moves by k, which the base carries.
        m_posBase -= k;
        m_posClean += k;
    } else if (m_posClean == n && pos == n) {
        m_posClean = n + k;
    } else {
        m_posClean = std::min(m_posClean, pos);
    }
    std::vector<Message> oldestFirst(newestFirst.rbegin(), newestFirst.rend());
    std::vector<qint64> keys;
    keys.reserve(oldestFirst.size());
    for (int j = 0; j < k; ++j) {
        keys.push_back(sortKey(oldestFirst[size_t(j)]));
        m_pos.insert(oldestFirst[size_t(j)].id(), pos + j + m_posBase);
    }
    m_rows.insert(m_rows.begin() + pos, std::make_move_iterator(oldestFirst.begin()),
                  std::make_move_iterator(oldestFirst.end()));
    m_keys.insert(m_keys.begin() + pos, keys.begin(), keys.end());
    endInsertRows();
}

void MessagesNotifier::removeAt(int row, int n)
{
    if (n <= 0)
        return;
    const int total = count();
    const int first = total - row - n; // storage positions [first, first + n)
    beginRemoveRows(QModelIndex(), row, row + n - 1);
    for (int i = first; i < first + n; ++i)
        m_pos.remove(m_rows[size_t(i)].id());
    m_rows.erase(m_rows.begin() + first, m_rows.begin() + first + n);
    m_keys.erase(m_keys.begin() + first, m_keys.begin() + first + n);
    if (first == 0) {
        m_posBase += n;
        m_posClean = std::max(0, m_posClean - n);
    } else {
        m_posClean = std::min(m_posClean, first);
    }
    endRemoveRows();
}

void MessagesNotifier::moveTo(int from, int to)
{
    if (from == to)
        return;
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    const int pFrom = count() - 1 - from;
    const int pTo = count() - 1 - to;
    const auto rotate = [pFrom, pTo](auto &d) {
        if (pFrom < pTo)
            std::rotate(d.begin() + pFrom, d.begin() + pFrom + 1, d.begin() + pTo + 1);
        else
            std::rotate(d.begin() + pTo, d.begin() + pFrom, d.begin() + pFrom + 1);
    };
    rotate(m_rows);
    rotate(m_keys);
    for (int i = std::min(pFrom, pTo); i <= std::max(pFrom, pTo); ++i)
        m_pos.insert(m_rows[size_t(i)].id(), i + m_posBase);
    endMoveRows();
}

void MessagesNotifier::replaceAt(int row, const Message &m)
{
    Message &slot = m_rows[size_t(count() - 1 - row)];
    if (slot == m)
        return;
    slot = m;
    const QModelIndex i = index(row);
    Q_EMIT dataChanged(i, i);
}

// Brings the model to the given list (newest first, unique ids) with removals, moves, inserts and
// in-place changes, so that a view keeps its place.
void MessagesNotifier::setList(const QList<Message> &target)
{
    const int before = count();
    QSet<QString> wanted;
    wanted.reserve(target.size());
    for (const Message &m : target)
        wanted.insert(m.id());
    for (int row = count() - 1; row >= 0;) {
        if (wanted.contains(rowAt(row).id())) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && !wanted.contains(rowAt(first - 1).id()))
            --first;
        removeAt(first, row - first + 1);
        row = first - 1;
    }
    for (int i = 0; i < int(target.size());) {
        const Message &want = target[i];
        if (i < count() && rowAt(i).id() == want.id()) {
            replaceAt(i, want);
            ++i;
            continue;
        }
        const int at = rowOf(want.id());
        if (at >= 0) {
            moveTo(at, i);
            replaceAt(i, want);
            ++i;
            continue;
        }
        int end = i + 1;
        while (end < int(target.size()) && !m_pos.contains(target[end].id()))
            ++end;
        insertAt(i, target.mid(i, end - i));
        i = end;
    }
    // A changed poll bump moves its poll's key even where the row stayed.
    for (int pos = 0; pos < count(); ++pos)
        m_keys[size_t(pos)] = sortKey(m_rows[size_t(pos)]);
    markData();
    if (count() != before)
        Q_EMIT countChanged();
    Q_EMIT messagesChanged();
}

bool MessagesNotifier::keysInOrder() const
{
    return std::is_sorted(m_keys.begin(), m_keys.end());
}

void MessagesNotifier::mergeIn(QList<Message> fresh, bool freshFirst)
{
    if (fresh.isEmpty())
        return;
    indexPollBumps(fresh);
    if (!keysInOrder()) {
        QList<Message> all = freshFirst ? fresh : messages();
        all.append(freshFirst ? messages() : fresh);
        setList(sorted(std::move(all)));
        return;
    }
    // What sorting the whole would give: the fresh rows newest first (ties in their given order),
    // each after (or, with freshFirst, before) the loaded rows of an equal key.
    std::vector<std::pair<qint64, qsizetype>> keys;
    keys.reserve(size_t(fresh.size()));
    for (qsizetype i = 0; i < fresh.size(); ++i)
        keys.emplace_back(sortKey(fresh[i]), i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    const int before = count();
    std::vector<int> at; // storage insertion point of each, before any insert (non-increasing)
    at.reserve(keys.size());
    for (const auto &k : keys)
        at.push_back(int((freshFirst ? std::upper_bound(m_keys.begin(), m_keys.end(), k.first)
                                     : std::lower_bound(m_keys.begin(), m_keys.end(), k.first))
                         - m_keys.begin()));
    // Runs sharing a point go in as one insert, the newest point first so the others stay valid.
    for (size_t i = 0; i < keys.size();) {
        size_t end = i + 1;
        while (end < keys.size() && at[end] == at[i])
            ++end;
        QList<Message> run;
        run.reserve(qsizetype(end - i));
        for (size_t j = i; j < end; ++j)
            run.append(std::move(fresh[keys[j].second]));
        insertAt(count() - at[i], run);
        i = end;
    }
    markData();
    if (count() != before)
        Q_EMIT countChanged();
    Q_EMIT messagesChanged();
}

void MessagesNotifier::markData()
{
    if (m_status == Status::Data)
        return;
    m_status = Status::Data;
    m_error.reset();
    Q_EMIT stateChanged();
}

void MessagesNotifier::setHasMore(bool v)
{
    if (m_hasMore == v)
        return;
    m_hasMore = v;
    Q_EMIT pagingChanged();
}

void MessagesNotifier::setLoadingMore(bool v)
{
    if (m_loadingMore == v)
        return;
    m_loadingMore = v;
    Q_EMIT pagingChanged();
}

// ---- sort key, poll bump, hidden filter

qint64 MessagesNotifier::sortKey(const Message &m) const
{
    const auto it = m_pollBumps.constFind(m.id());
    return it != m_pollBumps.constEnd() ? *it : m.createdAtMs();
}

bool MessagesNotifier::indexPollBumps(const QList<Message> &list)
{
    bool changed = false;
    for (const Message &m : list) {
        const QJsonValue poll = m.metadata().value(Message::kMetaPollMessageId);
        if (!poll.isString())
            continue;
        const qint64 bump = m.createdAtMs() - 1;
        auto it = m_pollBumps.find(poll.toString());
        if (it == m_pollBumps.end()) {
            m_pollBumps.insert(poll.toString(), bump);
        } else if (bump > *it) {
            *it = bump;
        } else {
            continue;
        }
        changed = true;
        // The poll's row, when loaded, takes its new key now.
        if (const int pos = posOf(poll.toString()); pos >= 0)
            m_keys[size_t(pos)] = bump;
    }
    return changed;
}

QList<Message> MessagesNotifier::sorted(QList<Message> list)
{
    indexPollBumps(list);
    std::vector<std::pair<qint64, qsizetype>> keys;
    keys.reserve(size_t(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i)
        keys.emplace_back(sortKey(list[i]), i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<Message> out;
    out.reserve(list.size());
    for (const auto &k : keys)
        out.append(std::move(list[k.second]));
    return out;
}

bool MessagesNotifier::hiddenForMe(const Message &m) const
{
    const QString me = userId();
    return !me.isEmpty() && m.hiddenFor().contains(me);
}

QList<Message> MessagesNotifier::filterHidden(QList<Message> list) const
{
    const QString me = userId();
    if (me.isEmpty())
        return list;
    list.removeIf([&me](const Message &m) { return m.hiddenFor().contains(me); });
    return list;
}

// One query for the quoted messages of the whole list.
QCoro::Task<Result<QList<Message>>> MessagesNotifier::enrichReplies(QList<Message> list)
{
    QStringList ids;
    QSet<QString> seen;
    for (const Message &m : list)
        if (m.replyTo() && !seen.contains(*m.replyTo())) {
            seen.insert(*m.replyTo());
            ids.append(*m.replyTo());
        }
    if (ids.isEmpty())
        co_return list;
    auto *client = supabaseClient();
    if (!client)
        co_return noClient();
    PostgrestQuery q = client->from(kMessages);
    q.select(kReplySelect).in(kId, supabase::filterValues(ids));
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    if (!r)
        co_return r.error();
    QHash<QString, ReplyInfo> infos;
    for (const QJsonValue &v : rowsOf(r.value().data))
        if (std::optional<ReplyInfo> info = ReplyInfo::fromQuotedRow(v.toObject()))
            infos.insert(info->id(), *info);
    for (Message &m : list)
        if (m.replyTo()) {
            const auto it = infos.constFind(*m.replyTo());
            if (it != infos.constEnd())
                m = m.withReplyInfo(*it);
        }
    co_return list;
}

// The oldest stored message of the list in newest-first page order: the least (created_at, id) among
// the messages of the oldest millisecond.
std::optional<Message> MessagesNotifier::pageCursor() const
{
    std::optional<Message> best;
    std::tuple<qint64, int, QString> bestKey;
    for (const Message &m : m_rows) {
        if (m.isPending())
            continue;
        const qint64 ms = m.createdAtMs();
        if (best && ms > std::get<0>(bestKey))
            break; // storage is oldest first: later rows are newer (poll bumps only move polls newer)
        std::tuple<qint64, int, QString> key{ms, subMillisecondMicros(m.createdAtRaw()), m.id()};
        if (!best || key < bestKey) {
            best = m;
            bestKey = std::move(key);
        }
    }
    return best;
}

PostgrestQuery MessagesNotifier::pageQuery() const
{
    PostgrestQuery q = supabaseClient()->from(kMessages);
    q.select(messageSelect).eq(kGroupId, m_groupId);
    return q;
}

// Runs a page query and gives its messages parsed, reply-enriched and without hidden ones.
QCoro::Task<Result<QList<Message>>> MessagesNotifier::fetchPage(PostgrestQuery query)
{
    QPointer<MessagesNotifier> self(this);
    const Result<supabase::PostgrestResponse> r = co_await query.execute();
    if (!r)
        co_return r.error();
    if (!self || !self->mounted())
        co_return Error::cancelled();
    QList<Message> page = parseMessages(rowsOf(r.value().data));
    Result<QList<Message>> enriched = co_await self->enrichReplies(std::move(page));
    if (!enriched)
        co_return enriched.error();
    if (!self || !self->mounted())
        co_return Error::cancelled();
    co_return self->filterHidden(std::move(enriched).value());
}

// ---- first page

QCoro::Task<> MessagesNotifier::loadInitial()
{
    QPointer<MessagesNotifier> self(this);
    if (!supabaseClient()) {
        m_status = Status::Error;
        m_error = noClient();
        Q_EMIT stateChanged();
        co_return;
    }
    PostgrestQuery q = pageQuery();
    newestFirst(q);
    q.limit(kPageSize);
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    if (!self || !self->mounted())
        co_return;
    Result<QList<Message>> page = Error::other(QString());
    if (r) {
        const QJsonArray rows = rowsOf(r.value().data);
        self->setHasMore(rows.size() == kPageSize);
        page = co_await self->enrichReplies(parseMessages(rows));
        if (!self || !self->mounted())
            co_return;
    } else {
        page = r.error();
    }
    if (!page) {
        self->setList({});
        self->m_status = Status::Error;
        self->m_error = page.error();
        Q_EMIT self->stateChanged();
        co_return;
    }
    QList<Message> merged = self->filterHidden(std::move(page).value());
    QSet<QString> ids;
    for (const Message &m : merged)
        ids.insert(m.id());
    // Messages that arrived live while the page was loading stay.
    for (const Message &m : self->messages())
        if (!ids.contains(m.id()))
            merged.append(m);
    self->setList(self->sorted(std::move(merged)));
}

// ---- older pages

QCoro::Task<Result<void>> MessagesNotifier::loadMore()
{
    if (!m_hasMore || m_loadingMore || m_rows.empty() || m_status != Status::Data || !mounted())
        co_return Result<void>();
    QPointer<MessagesNotifier> self(this);
    setLoadingMore(true);
    // The cursor is the oldest message's created_at as stored (microseconds) and its id: rows that share
    // the boundary time are kept, however many share it.
    const std::optional<Message> oldest = pageCursor();
    if (!oldest) {
        setLoadingMore(false);
        co_return Result<void>();
    }
    PostgrestQuery q = pageQuery();
    olderThan(q, oldest->createdAtRaw(), oldest->id(), false);
    newestFirst(q);
    q.limit(kPageSize);
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    if (!self)
        co_return Error::cancelled();
    if (!r) {
        self->setLoadingMore(false);
        co_return r.error();
    }
    const QJsonArray rows = rowsOf(r.value().data);
    self->setHasMore(rows.size() == kPageSize);
    Result<QList<Message>> page = co_await self->enrichReplies(parseMessages(rows));
    if (!self)
        co_return Error::cancelled();
    self->setLoadingMore(false);
    if (!page)
        co_return page.error();
    if (!self->mounted())
        co_return Result<void>();
    QList<Message> fresh;
    QSet<QString> seen;
    for (const Message &m : self->filterHidden(std::move(page).value()))
        if (!self->m_pos.contains(m.id()) && !seen.contains(m.id())) {
            seen.insert(m.id());
            fresh.append(m);
        }
    self->mergeIn(std::move(fresh), false);
    co_return Result<void>();
}

// ---- catch-up

QCoro::Task<> MessagesNotifier::catchUp()
{
    if (m_status != Status::Data || !mounted() || !supabaseClient())
        co_return;
    QPointer<MessagesNotifier> self(this);
    QString since;
    for (int row = 0; row < count(); ++row)
        if (!rowAt(row).isPending()) {
            since = rowAt(row).createdAtRaw();
            break;
        }
    if (since.isEmpty())
        since = catchUpStartFallback();

    QJsonArray gathered;
    QSet<QString> gatheredIds;
    bool capped = false;
    for (int page = 0; page < kCatchUpPages; ++page) {
        PostgrestQuery q = self->pageQuery();
        q.gte(kCreatedAt, since).order(kCreatedAt, Order::Ascending).limit(kPageSize);
        const Result<supabase::PostgrestResponse> r = co_await q.execute();
        if (!self || !self->mounted() || !r)
            co_return; // failures leave the list as it was
        const QJsonArray rows = rowsOf(r.value().data);
        if (rows.isEmpty())
            break;
        int fresh = 0;
        for (const QJsonValue &v : rows) {
            const QString id = v.toObject().value(kId).toString();
            if (!gatheredIds.contains(id)) {
                gatheredIds.insert(id);
                gathered.append(v);
                ++fresh;
            }
        }
        // The next page starts at the last row's time as stored (the filter is inclusive).
        since = rows.last().toObject().value(kCreatedAt).toString();
        if (rows.size() < kPageSize)
            break;
        if (fresh == 0 || page == kCatchUpPages - 1) {
            capped = true; // more than the cap, or no progress: a hole would remain
            break;
        }
    }
    if (capped) {
        co_await self->resetToNewestPage();
        co_return;
    }
    if (gathered.isEmpty())
        co_return;
    Result<QList<Message>> parsed = co_await self->enrichReplies(parseMessages(gathered));
    if (!self || !self->mounted() || !parsed)
        co_return;
    QList<Message> fresh;
    for (const Message &m : self->filterHidden(std::move(parsed).value()))
        if (!self->m_pos.contains(m.id()))
            fresh.append(m);
    self->mergeIn(std::move(fresh), true);
}

// When more was missed than catch-up fetches, the list restarts from the newest page (pending copies
// kept) rather than show the older part as if it followed on.
QCoro::Task<> MessagesNotifier::resetToNewestPage()
{
    QPointer<MessagesNotifier> self(this);
    PostgrestQuery q = pageQuery();
    newestFirst(q);
    q.limit(kPageSize);
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    if (!self || !self->mounted() || !r)
        co_return;
    const QJsonArray rows = rowsOf(r.value().data);
    Result<QList<Message>> page = co_await self->enrichReplies(parseMessages(rows));
    if (!self || !self->mounted() || !page)
        co_return;
    QList<Message> list = self->filterHidden(std::move(page).value());
    for (const Message &m : self->messages())
        if (m.isPending())
            list.append(m);
    self->setHasMore(rows.size() == kPageSize);
    self->setList(self->sorted(std::move(list)));
}

// ---- jump

QCoro::Task<Result<void>> MessagesNotifier::jumpToMessage(QString messageId)
{
    if (m_pos.contains(messageId) || !mounted())
        co_return Result<void>();
    auto *client = supabaseClient();
    if (!client)
        co_return noClient();
    QPointer<MessagesNotifier> self(this);
    PostgrestQuery target = client->from(kMessages);
    target.select(kCreatedAt).eq(kId, messageId).maybeSingle();
    const Result<supabase::PostgrestResponse> t = co_await target.execute();
    if (!self || !self->mounted())
        co_return Result<void>();
    if (!t)
        co_return t.error();
    const QString targetAt = t.value().data.toObject().value(kCreatedAt).toString();
    if (targetAt.isEmpty())
        co_return Result<void>();

    PostgrestQuery pageQ = self->pageQuery();
    olderThan(pageQ, targetAt, messageId, true);
    newestFirst(pageQ);
    pageQ.limit(kPageSize);
    const Result<supabase::PostgrestResponse> pr = co_await pageQ.execute();
    if (!self || !self->mounted())
        co_return Result<void>();
    if (!pr)
        co_return pr.error();
    const QJsonArray pageRows = rowsOf(pr.value().data);
    self->setHasMore(pageRows.size() == kPageSize);
    Result<QList<Message>> page = co_await self->enrichReplies(parseMessages(pageRows));
    if (!self || !self->mounted())
        co_return Result<void>();
    if (!page)
        co_return page.error();

    // The gap between the target and the oldest loaded message, loaded whole: a capped gap would
    // otherwise leave a hole that looks continuous. Pages of 500 walk down from the oldest loaded row
    // by (time, id), so rows sharing one time are neither skipped nor fetched twice.
    QList<Message> gap;
    const QDateTime targetTime = parseWireTime(targetAt).value_or(QDateTime());
    if (self->count() > 0 && self->m_rows.front().createdAt() >= targetTime) {
        QString upperAt = self->m_rows.front().createdAtRaw();
        QString upperId = self->m_rows.front().id();
        QJsonArray gapRows;
        for (;;) {
            PostgrestQuery g = self->pageQuery();
            between(g, upperAt, upperId, targetAt, messageId);
            newestFirst(g);
            g.limit(kJumpGapLimit);
            const Result<supabase::PostgrestResponse> gr = co_await g.execute();
            if (!self || !self->mounted())
                co_return Result<void>();
            if (!gr)
                co_return gr.error();
            const QJsonArray rows = rowsOf(gr.value().data);
            for (const QJsonValue &v : rows)
                gapRows.append(v);
            if (rows.size() < kJumpGapLimit)
                break;
            const QJsonObject last = rows.last().toObject();
            upperAt = last.value(kCreatedAt).toString();
            upperId = last.value(kId).toString();
        }
        Result<QList<Message>> enriched = co_await self->enrichReplies(parseMessages(gapRows));
        if (!self || !self->mounted())
            co_return Result<void>();
        if (!enriched)
            co_return enriched.error();
        gap = self->filterHidden(std::move(enriched).value());
    }

    QList<Message> merged = self->messages();
    QSet<QString> ids;
    for (const Message &m : merged)
        ids.insert(m.id());
    for (const QList<Message> &part : {gap, self->filterHidden(std::move(page).value())})
        for (const Message &m : part)
            if (!ids.contains(m.id())) {
                ids.insert(m.id());
                merged.append(m);
            }
    // By creation time alone; the poll bump returns with the next sorting merge.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const Message &a, const Message &b) { return a.createdAt() > b.createdAt(); });
    self->setList(merged);
    co_return Result<void>();
}

// ---- provider

const ProviderFamily<MessagesNotifier, QString> messagesProvider{
    QStringLiteral("messagesProvider"), [](Ref &ref, const QString &groupId) {
        auto notifier = std::make_shared<MessagesNotifier>(ref, groupId);
        std::weak_ptr<MessagesNotifier> weak = notifier;
        ref.onDispose([weak] {
            if (auto n = weak.lock())
                n->dispose();
        });
        notifier->start();
        return notifier;
    }};

} // namespace kv
