/*
 * Keeps one user's tag rows in memory as a list model in step with the backend table. Reads,
 * realtime events and local edits all end in setList, which replaces the rows and signals the
 * state. Edits to held tags show at once and are then written; a failed write reads the stored
 * list again. Coroutines that touch the object after an await first test a QPointer and then
 * m_disposed, because the notifier can be destroyed or disposed while a request is out.
 */
#include "features/chat/tags/chat_tags_notifier.h"

#include "features/chat/providers/all_groups_notifier.h"
#include "providers/current_user.h"
#include "services/backend/catch_up_retry.h"
#include "services/backend/realtime_guard.h"
#include "supabase/supabase_client.h"
#include "utils/log.h"

#include <vector>

namespace kv {

using supabase::PostgresChangeFilter;
using supabase::PostgresChangePayload;
using supabase::PostgrestQuery;
using supabase::PostgrestResponse;
using supabase::RealtimeChannel;

namespace {

const QString kTable = QStringLiteral("chat_tags");

Error noClient()
{
    return Error{Error::Kind::Network, {}, QStringLiteral("Chưa kết nối máy chủ"), {}, {}, 0};
}

QList<ChatTag> sorted(QList<ChatTag> list)
{
    std::sort(list.begin(), list.end(), &ChatTag::lessThan);
    return list;
}

PostgrestQuery updateOf(const QString &id, const QJsonObject &values)
{
    // The client is dereferenced unchecked, so callers test it first, as patch and move do.
    PostgrestQuery q = supabase::supabaseClient()->from(kTable);
    q.update(values).eq(QStringLiteral("id"), id);
    return q;
}

} // namespace

ChatTagsNotifier::ChatTagsNotifier(Ref ref, QString userId, QObject *parent)
    : KeyedListModel<ChatTag>(parent), m_ref(std::move(ref)), m_userId(std::move(userId))
{
    // Without a user nothing is started and loading stays false, so views see an empty list that
    // is ready, not one that waits.
    if (!m_userId.isEmpty()) {
        m_loading = true;
        build();
    }
}

ChatTagsNotifier::~ChatTagsNotifier()
{
    dispose();
}

void ChatTagsNotifier::dispose()
{
    // Set before the guard is closed, so a channel asked for meanwhile is refused by buildChannel.
    // This can run twice, from the provider and from the destructor; the QPointer is null after
    // the delete, so the second run skips the guard.
    m_disposed = true;
    if (m_guard) {
        m_guard->dispose();
        delete m_guard.data();
    }
}

std::optional<ChatTag> ChatTagsNotifier::tagById(const QString &id) const
{
    const int row = rowOf(id);
    return row < 0 ? std::nullopt : std::optional<ChatTag>(items().at(row));
}

// ---- reads and the channel

QCoro::Task<> ChatTagsNotifier::build()
{
    QPointer<ChatTagsNotifier> self(this);
    m_guard = new RealtimeGuard(
        QStringLiteral("chat-tags:") + m_userId,
        [self](const QString &topic) -> RealtimeChannel * { return self ? self->buildChannel(topic) : nullptr; },
        [self] {
            if (self)
                self->catchUpAfterRejoin();
        },
        true, this);
    // The channel is started before the first read, so a change made while the read is under way
    // can still be announced and lead to a reload.
    m_guard->start();
    Result<QList<ChatTag>> r = co_await fetch();
    // The pointer goes first: m_disposed can't be read once the object is gone.
    if (!self || m_disposed)
        co_return;
    m_loading = false;
    if (r.ok())
        setList(r.value());
    else
        m_error = r.error();
    // Needed for the failed read; on success setList has already signalled.
    Q_EMIT stateChanged();
}

RealtimeChannel *ChatTagsNotifier::buildChannel(const QString &topic)
{
    supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client || m_disposed)
        return nullptr;
    QPointer<ChatTagsNotifier> self(this);
    RealtimeChannel *ch = client->channel(topic);
    ch->onPostgresChanges(PostgresChangeFilter{QStringLiteral("*"), QStringLiteral("public"), kTable,
                                               QStringLiteral("user_id=eq.") + m_userId},
                          [self](const PostgresChangePayload &) {
                              // The payload is ignored and the whole list read again, so inserts,
                              // updates and deletes take the same path.
                              if (self)
                                  self->reload();
                          });
    return ch;
}

QCoro::Task<Result<QList<ChatTag>>> ChatTagsNotifier::fetch()
{
    supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client)
        co_return noClient();
    PostgrestQuery q = client->from(kTable);
    q.select(ChatTag::columns()).eq(QStringLiteral("user_id"), m_userId);
    // No member is used after this await, so the read can finish even if the notifier has gone
    // meanwhile.
    const Result<PostgrestResponse> r = co_await q.execute();
    if (!r.ok())
        co_return r.error();
    QList<ChatTag> tags;
    for (const QJsonValue &row : r.value().data.toArray())
        tags.append(ChatTag::fromJson(row.toObject()));
    co_return sorted(std::move(tags));
}

QCoro::Task<> ChatTagsNotifier::reload()
{
    QCoro::Task<Result<void>> once = reloadOnce();
    const Result<void> r = co_await std::move(once);
    // Cancelled means no user or a disposed notifier, not a failed read, so it stays out of the
    // log.
    if (!r.ok() && r.error().kind != Error::Kind::Cancelled)
        logLine(u"[tags] ", QStringLiteral("tải lại tag lỗi (bỏ qua): ") + r.error().toString());
}

// The previous list stays when the read fails.
QCoro::Task<Result<void>> ChatTagsNotifier::reloadOnce()
{
    QPointer<ChatTagsNotifier> self(this);
    if (m_userId.isEmpty() || m_disposed)
        co_return Error::cancelled();
    Result<QList<ChatTag>> r = co_await fetch();
    if (!self || m_disposed)
        co_return Error::cancelled();
    if (!r.ok())
        co_return r.error();
    setList(r.value());
    co_return Result<void>();
}

// Changes made while the channel was down must arrive: after it is subscribed again the list is read
// again, with growing delays, until the read gets through (or the user signs out).
void ChatTagsNotifier::catchUpAfterRejoin()
{
    if (m_disposed)
        return;
    QPointer<ChatTagsNotifier> self(this);
    m_catchUp.start(QStringLiteral("tag"), m_ref.liveness(), [self]() -> QCoro::Task<Result<void>> {
        if (!self)
            return cancelledAttempt();
        // reloadOnce and not reload, because the retry needs the result to know whether the read
        // got through.
        return self->reloadOnce();
    });
}

void ChatTagsNotifier::setLocal(QList<ChatTag> list)
{
    setList(sorted(std::move(list)));
}

void ChatTagsNotifier::setList(const QList<ChatTag> &list)
{
    // Whichever path brings a list, it ends the loading state and clears an earlier error.
    m_error.reset();
    m_loading = false;
    replaceAll(list);
    Q_EMIT stateChanged();
}

// ---- writes

QCoro::Task<Result<ChatTag>> ChatTagsNotifier::create(QString name)
{
    QPointer<ChatTagsNotifier> self(this);
    supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client || m_userId.isEmpty())
        co_return noClient();
    // Taken from the greatest order, not the count: held orders 0, 1 and 4 give 5, and an empty
    // list gives 0.
    qint64 next = 0;
    for (const ChatTag &t : tags())
        next = std::max(next, t.sortOrder() + 1);
    QJsonObject row;
    row.insert(QStringLiteral("name"), name.trimmed());
    row.insert(QStringLiteral("sort_order"), next);
    PostgrestQuery q = client->from(kTable);
    // The insert asks for the stored row back, since the id isn't among the values sent and both
    // the list and the caller need it.
    q.insert(row).select(ChatTag::columns()).single();
    const Result<PostgrestResponse> r = co_await q.execute();
    if (!r.ok())
        co_return r.error();
    const ChatTag tag = ChatTag::fromJson(r.value().data.toObject());
    if (self && !m_disposed) {
        QList<ChatTag> list;
        for (const ChatTag &t : tags())
            if (t.id() != tag.id())
                list.append(t);
        list.append(tag);
        setLocal(std::move(list));
    }
    // The caller gets the tag even when the notifier was disposed meanwhile, because the row is
    // stored.
    co_return tag;
}

QCoro::Task<> ChatTagsNotifier::patch(QString id, ChatTag changed, QJsonObject values)
{
    QPointer<ChatTagsNotifier> self(this);
    if (!supabase::supabaseClient() || m_disposed)
        co_return;
    // The list is edited only when it is loaded and holds the tag; otherwise just the write goes
    // out. This also keeps the blank ChatTag that rename and setCollapsed pass for an unknown id
    // out of the list.
    if (!m_loading && !m_error && rowOf(id) >= 0) {
        QList<ChatTag> list = tags();
        list[rowOf(id)] = changed;
        setLocal(std::move(list));
    }
    const PostgrestQuery q = updateOf(id, values);
    const Result<PostgrestResponse> r = co_await q.execute();
    if (r.ok() || !self || m_disposed)
        co_return;
    co_await reload(); // the stored values come back
}

QCoro::Task<> ChatTagsNotifier::rename(QString id, QString name)
{
    const QString trimmed = name.trimmed();
    const std::optional<ChatTag> tag = tagById(id);
    QJsonObject values;
    values.insert(QStringLiteral("name"), trimmed);
    // The patch carries both forms of the change: the whole tag for the list and the single column
    // for the table.
    QCoro::Task<> task = patch(id, tag ? tag->withName(trimmed) : ChatTag(), values);
    co_await std::move(task);
}

QCoro::Task<> ChatTagsNotifier::setCollapsed(QString id, bool collapsed)
{
    const std::optional<ChatTag> tag = tagById(id);
    QJsonObject values;
    values.insert(QStringLiteral("collapsed"), collapsed);
    QCoro::Task<> task = patch(id, tag ? tag->withCollapsed(collapsed) : ChatTag(), values);
    co_await std::move(task);
}

QCoro::Task<> ChatTagsNotifier::move(QString id, int step)
{
    QPointer<ChatTagsNotifier> self(this);
    if (!supabase::supabaseClient() || m_disposed)
        co_return;
    QList<ChatTag> list = tags();
    const int from = rowOf(id);
    const int to = from + step;
    // An unknown id gives from = -1, and a step of +1 would make that a valid 0, so from is tested
    // on its own. With three tags, row 2 and step +1 give 3, which is past the end.
    if (from < 0 || to < 0 || to >= list.size())
        co_return;
    list.move(from, to);
    // Orders are made to match positions: A0 B1 C2 with C moved up becomes A0 C1 B2.
    for (qsizetype i = 0; i < list.size(); ++i)
        list[i] = list.at(i).withSortOrder(i);
    setList(list); // already in order: not sorted again
    std::vector<QCoro::Task<Result<PostgrestResponse>>> writes;
    for (qsizetype i = 0; i < list.size(); ++i) {
        QJsonObject values;
        values.insert(QStringLiteral("sort_order"), qint64(i));
        const PostgrestQuery q = updateOf(list.at(i).id(), values);
        writes.push_back(q.execute()); // all started before the first is awaited
    }
    bool failed = false;
    // Every write is awaited even after one has failed, so a reload reads the table when none of
    // them is still under way.
    for (auto &write : writes) {
        const Result<PostgrestResponse> r = co_await std::move(write);
        failed = failed || !r.ok();
    }
    if (failed && self && !m_disposed)
        co_await reload();
}

QCoro::Task<> ChatTagsNotifier::remove(QString id)
{
    QPointer<ChatTagsNotifier> self(this);
    if (!supabase::supabaseClient() || m_disposed)
        co_return;
    QList<ChatTag> list = tags();
    list.removeIf([&id](const ChatTag &t) { return t.id() == id; });
    setLocal(std::move(list));
    // Read before the request and held through it, so the same group list that is cleared now can
    // be refreshed if the delete fails.
    std::shared_ptr<AllGroupsNotifier> groups = m_ref.mounted() ? m_ref.read(allGroupsProvider) : nullptr;
    if (groups)
        groups->clearTagLocally(id);
    PostgrestQuery q = supabase::supabaseClient()->from(kTable);
    q.remove().eq(QStringLiteral("id"), id);
    const Result<PostgrestResponse> r = co_await q.execute();
    if (r.ok() || !self || m_disposed)
        co_return;
    // The delete failed, so the tag is read back first, and then the groups, whose channels had
    // lost it locally.
    co_await reload();
    if (!self || m_disposed || !groups)
        co_return;
    co_await groups->refresh();
}

// ---- the list model

QVariant ChatTagsNotifier::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= items().size())
        return {};
    const ChatTag &t = items().at(index.row());
    switch (role) {
    case TagRole: return QVariant::fromValue(t);
    case IdRole: return t.id();
    case NameRole: return t.name();
    case SortOrderRole: return t.sortOrder();
    case CollapsedRole: return t.collapsed();
    default: return {};
    }
}

QHash<int, QByteArray> ChatTagsNotifier::roleNames() const
{
    // The id role is called tagId because id has a meaning of its own in QML.
    return {{TagRole, "tag"}, {IdRole, "tagId"}, {NameRole, "name"}, {SortOrderRole, "sortOrder"},
            {CollapsedRole, "collapsed"}};
}

const Provider<ChatTagsNotifier> chatTagsProvider{
    QStringLiteral("chatTagsProvider"),
    [](Ref &ref) {
        const QString userId = *ref.watch(currentUserIdProvider);
        auto notifier = std::make_shared<ChatTagsNotifier>(ref, userId);
        // A shared pointer in this callback would keep the notifier alive for as long as the
        // callback is stored. Flows may still hold the notifier when the provider lets it go, so
        // it is disposed explicitly and doesn't wait for its destructor.
        std::weak_ptr<ChatTagsNotifier> weak = notifier;
        ref.onDispose([weak] {
            if (auto n = weak.lock())
                n->dispose();
        });
        return notifier;
    },
    ProviderLifetime::KeepAlive};

} // namespace kv
