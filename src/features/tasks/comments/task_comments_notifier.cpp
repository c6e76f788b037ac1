/*
 * Keeps one task's comments as a list model in step with the server. start() opens a realtime
 * channel and reads the thread; of insert and update events only the id is used, and the row is
 * fetched with its author, while deletions apply at once. Edits, likes and deletions made here
 * change the list first, then send the request and undo the change if it fails. Answers can arrive
 * in any order, so m_sync guards single rows against stale reads and m_changedDuringRead does so
 * for reads of the whole thread. Code that touches the model after a wait first checks a QPointer
 * to it.
 */
#include "features/tasks/comments/task_comments_notifier.h"

#include "models/wire_time.h"
#include "providers/current_user.h"
#include "supabase/realtime/realtime_client.h"
#include "supabase/supabase_client.h"
#include "utils/clock.h"
#include "utils/log.h"
#include "utils/text/formatters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace kv {

namespace {

using namespace Qt::Literals::StringLiterals;
using supabase::PostgrestQuery;
using supabase::PostgrestResponse;

const QString kLog = u"[comments] "_s;
const QString kTable = u"task_comments"_s;
// The foreign key is named so that the author's profile is joined through that relationship; it
// arrives under "profiles", where TaskComment::fromJson looks for it.
const QString kSelect = u"*, profiles!task_comments_user_id_fkey(id, display_name, avatar_url)"_s;
constexpr int kLikeAttempts = 3;

Error noClient()
{
    return Error::other(u"Chưa kết nối máy chủ"_s);
}

QList<TaskComment> readArray(const QJsonArray &rows)
{
    QList<TaskComment> out;
    out.reserve(rows.size());
    for (const QJsonValue &v : rows) {
        Result<TaskComment> c = TaskComment::fromJson(v.toObject());
        if (c.ok())
            out.append(std::move(c).value());
        else
            logLine(kLog, u"bỏ qua một bình luận: "_s + c.error().message);
    }
    return out;
}

QStringList toggled(const QStringList &likes, const QString &userId)
{
    QStringList next = likes;
    // Removing takes out every copy of the id, so a list that held it twice does not stay liked.
    if (next.contains(userId))
        next.removeAll(userId);
    else
        next.append(userId);
    return next;
}

QString likesJson(const QStringList &likes)
{
    // Compact text such as ["a","b"], which toggleLike uses as the filter value for the likes
    // column.
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(likes)).toJson(QJsonDocument::Compact));
}

} // namespace

TaskCommentsNotifier::TaskCommentsNotifier(Ref ref, QString taskId) : m_ref(std::move(ref)), m_taskId(std::move(taskId))
{
    if (const std::shared_ptr<QString> me = m_ref.read(currentUserIdProvider))
        m_me = *me;
    // Counts up on each change, insertion, removal or move of rows, giving one signal to those who
    // watch the thread as a whole rather than single rows.
    const auto bump = [this] {
        ++m_revision;
        Q_EMIT revisionChanged();
    };
    connect(this, &QAbstractItemModel::dataChanged, this, bump);
    connect(this, &QAbstractItemModel::rowsInserted, this, bump);
    connect(this, &QAbstractItemModel::rowsRemoved, this, bump);
    connect(this, &QAbstractItemModel::rowsMoved, this, bump);
    QPointer<TaskCommentsNotifier> self(this);
    m_ref.listen<QString>(currentUserIdProvider, [self](const std::shared_ptr<QString> &v) {
        if (!self)
            return;
        const QString next = v ? *v : QString();
        if (next == self->m_me)
            return;
        self->m_me = next;
        Q_EMIT self->currentUserIdChanged();
        // Only these two roles depend on who is signed in, so the rows are refreshed for them
        // alone.
        if (self->rowCount() > 0)
            Q_EMIT self->dataChanged(self->index(0), self->index(self->rowCount() - 1), {MineRole, LikedRole});
    });
}

TaskCommentsNotifier::~TaskCommentsNotifier()
{
    // The client is looked up again because it may be gone by now; the channel is removed so that
    // it does not outlive the thread it serves.
    supabase::SupabaseClient *client = supabase::supabaseClient();
    if (client && m_channel)
        client->removeChannel(m_channel);
}

void TaskCommentsNotifier::start()
{
    supabase::SupabaseClient *client = supabase::supabaseClient();
    if (client) {
        QPointer<TaskCommentsNotifier> self(this);
        // The subscription is set up before load(), so that a change arriving while the first read
        // is out can be noted and merged into its answer. Without a client this part is skipped
        // and load() records the failure.
        supabase::RealtimeChannel *channel = client->channel(u"task_comments:"_s + m_taskId);
        const QString filter = u"task_id=eq."_s + m_taskId;
        channel->onPostgresChanges(supabase::PostgresChangeFilter{u"INSERT"_s, u"public"_s, kTable, filter},
                                   [self](const supabase::PostgresChangePayload &e) {
                                       const QJsonValue id = e.newRecord.value(u"id"_s);
                                       if (self && id.isString())
                                           self->onInsert(id.toString());
                                   });
        channel->onPostgresChanges(supabase::PostgresChangeFilter{u"UPDATE"_s, u"public"_s, kTable, filter},
                                   [self](const supabase::PostgresChangePayload &e) {
                                       const QJsonValue id = e.newRecord.value(u"id"_s);
                                       if (self && id.isString())
                                           self->onUpdate(id.toString());
                                   });
        channel->onPostgresChanges(supabase::PostgresChangeFilter{u"DELETE"_s, u"public"_s, kTable, filter},
                                   [self](const supabase::PostgresChangePayload &e) {
                                       // A deletion has no new row, so the id comes from the old
                                       // record; no fetch is needed to remove it.
                                       const QJsonValue id = e.oldRecord.value(u"id"_s);
                                       if (self && id.isString())
                                           self->onDelete(id.toString());
                                   });
        channel->subscribe([self](supabase::ChannelStatus status, const QString &) {
            if (self)
                self->onStatus(status);
        });
        m_channel = channel;
    }
    load();
}

QHash<int, QByteArray> TaskCommentsNotifier::roleNames() const
{
    return {{IdRole, "commentId"},       {AuthorIdRole, "authorId"},   {AuthorNameRole, "authorName"},
            {AvatarUrlRole, "avatarUrl"}, {ContentRole, "content"},     {CreatedAtRole, "createdAt"},
            {SystemRole, "system"},       {MineRole, "mine"},           {LikeCountRole, "likeCount"},
            {LikedRole, "liked"},         {EditedRole, "edited"},       {ParentIdRole, "parentId"},
            {ImageUrlRole, "imageUrl"},     {TimeTextRole, "timeText"}};
}

QVariant TaskCommentsNotifier::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TaskComment &c = items().at(index.row());
    switch (role) {
    case IdRole:
        return c.id();
    case AuthorIdRole:
        return c.profiles().id().value_or(QString());
    case AuthorNameRole:
        return c.profiles().displayName();
    case AvatarUrlRole:
        return c.profiles().avatarUrl().value_or(QString());
    case ContentRole:
        return c.content();
    case CreatedAtRole:
        return c.createdAt();
    case SystemRole:
        return c.isSystem();
    case MineRole:
        // A system comment is nobody's own, even when its user id is the signed-in one. With no
        // user signed in, neither this nor the liked role can be true.
        return !m_me.isEmpty() && !c.isSystem() && c.userId() == m_me;
    case LikeCountRole:
        return int(c.likes().size());
    case LikedRole:
        return !m_me.isEmpty() && c.likes().contains(m_me);
    case EditedRole:
        return c.edited();
    case ParentIdRole:
        return c.parentId().value_or(QString());
    case ImageUrlRole:
        return c.imageUrl().value_or(QString());
    case TimeTextRole:
        return Formatters::messageTimestamp(c.createdAt());
    default:
        return {};
    }
}

const TaskComment *TaskCommentsNotifier::find(const QString &id) const
{
    const int row = rowOf(id);
    // The pointer leads into the model's own list: use it before the list next changes and do not
    // keep it across a co_await.
    return row < 0 ? nullptr : &items().at(row);
}

QVariantMap TaskCommentsNotifier::summary(const QString &commentId) const
{
    const TaskComment *c = find(commentId);
    if (!c)
        return {{u"found"_s, false}};
    return {{u"found"_s, true},
            {u"author"_s, c->isSystem() ? u"Hệ thống"_s : c->profiles().displayName()},
            {u"content"_s, c->content()},
            {u"system"_s, c->isSystem()}};
}

QList<TaskComment> TaskCommentsNotifier::readRows(const QByteArray &body)
{
    // A body that is not a JSON array gives an empty list, not an error.
    return readArray(QJsonDocument::fromJson(body).array());
}

void TaskCommentsNotifier::setState(State s)
{
    if (m_state == s)
        return;
    m_state = s;
    Q_EMIT stateChanged();
}

void TaskCommentsNotifier::deliver(const QList<TaskComment> &next)
{
    const int before = rowCount();
    if (before == 0 && !next.isEmpty()) {
        // The first list arrives whole: one insert instead of one per row.
        QList<TaskComment> unique;
        // Ids must be unique in the model because rowOf looks rows up by id; the first row with an
        // id wins.
        QSet<QString> seen;
        for (const TaskComment &c : next)
            if (!seen.contains(c.id())) {
                seen.insert(c.id());
                unique.append(c);
            }
        insertRange(0, unique);
    } else {
        replaceAll(next);
    }
    // Stays set from here on: a later load that fails then keeps the list on screen instead of
    // switching to Failed.
    m_delivered = true;
    setState(Loaded);
    // Both signals compare totals only. If one comment leaves and another arrives in the same
    // delivery, 3 rows stay 3 and neither is sent.
    if (rowCount() != before)
        Q_EMIT countChanged();
    if (rowCount() > before)
        Q_EMIT grew();
}

QCoro::Task<> TaskCommentsNotifier::load()
{
    QPointer<TaskCommentsNotifier> self(this);
    supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client) {
        m_loadError = noClient().message;
        if (!m_delivered)
            setState(Failed);
        co_return;
    }
    PostgrestQuery q = client->from(kTable);
    q.select(kSelect).eq(u"task_id"_s, m_taskId).order(u"created_at"_s);
    ++m_threadReads;
    const Result<PostgrestResponse> r = co_await q.execute();
    if (!self)
        co_return;
    // Settled before any early return, so that the count of open reads stays right on failure too.
    // With two reads out, the first to finish brings the count to 1 and copies the set, since the
    // other still needs it; the second brings it to 0 and takes the set, leaving it empty for the
    // next read.
    const QSet<QString> changed = --m_threadReads == 0 ? std::exchange(m_changedDuringRead, {}) : m_changedDuringRead;
    if (!m_ref.mounted())
        co_return;
    if (!r.ok()) {
        logLine(kLog, u"không tải được bình luận: "_s + r.error().message);
        m_loadError = r.error().message;
        if (!m_delivered)
            setState(Failed);
        co_return;
    }
    // The first list, or after a dropped channel the whole thread again, merged by id.
    deliver(withNewerRows(readArray(r.value().data.toArray()), changed));
    Q_EMIT reloaded();
}

QList<TaskComment> TaskCommentsNotifier::withNewerRows(const QList<TaskComment> &read, const QSet<QString> &changed) const
{
    if (changed.isEmpty())
        return read;
    // Example: the read gives a, b, c, while b was removed and d added here since it began. b is
    // in `changed` but no longer in the list, so it is left out; d was not placed by the read, so
    // it is appended: a, c, d. A row of ours that is neither in the read nor in `changed` is
    // dropped, as the server no longer has it.
    QList<TaskComment> out;
    out.reserve(read.size());
    QSet<QString> placed;
    for (const TaskComment &c : read) {
        if (!changed.contains(c.id())) {
            out.append(c);
        } else if (const TaskComment *mine = find(c.id())) {
            out.append(*mine); // written or read again since: ours is newer
        } // else removed since
        placed.insert(c.id());
    }
    // Added since, in the list's order.
    for (const TaskComment &c : items()) {
        if (changed.contains(c.id()) && !placed.contains(c.id()))
            out.append(c);
    }
    return out;
}

QCoro::Task<Result<std::optional<TaskComment>>> TaskCommentsNotifier::fetchOne(QString id)
{
    // Three outcomes: an error when the request fails, an empty optional when the row is absent or
    // unreadable, and the comment otherwise. Callers must tell the first two apart.
    supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client)
        co_return noClient();
    PostgrestQuery q = client->from(kTable);
    q.select(kSelect).eq(u"id"_s, id).limit(1);
    const Result<PostgrestResponse> r = co_await q.execute();
    if (!r.ok())
        co_return r.error();
    const QJsonArray rows = r.value().data.toArray();
    if (rows.isEmpty())
        co_return std::optional<TaskComment>();
    Result<TaskComment> c = TaskComment::fromJson(rows.first().toObject());
    if (!c.ok()) {
        logLine(kLog, u"bỏ qua một bình luận: "_s + c.error().message);
        co_return std::optional<TaskComment>();
    }
    co_return std::optional<TaskComment>(std::move(c).value());
}

QCoro::Task<> TaskCommentsNotifier::onInsert(QString id)
{
    QPointer<TaskCommentsNotifier> self(this);
    const Result<std::optional<TaskComment>> c = co_await fetchOne(id);
    if (!self || !m_ref.mounted() || !c.ok() || !c.value())
        co_return;
    // A load, or another event for the same id, may have brought the row in during the fetch;
    // appending it again would break the uniqueness of ids.
    if (rowOf(id) >= 0)
        co_return;
    // Noted so that a thread read begun before this insertion does not drop the new row when it is
    // merged.
    changedDuringRead(id);
    QList<TaskComment> next = current();
    next.append(*c.value());
    deliver(next);
}

QCoro::Task<> TaskCommentsNotifier::onUpdate(QString id)
{
    QPointer<TaskCommentsNotifier> self(this);
    quint64 ticket = 0;
    {
        // The reference is confined to this block: other ids may be added to m_sync or erased
        // during the wait, which would leave it dangling. The entry itself survives, since
        // forgetIfIdle keeps it while a read is in flight.
        RowSync &sync = m_sync[id];
        // Each read takes the next number and only the newest may be applied. With tickets 1 and 2
        // out, `reads` is 2, so answer 1 is dropped whether it comes first or last.
        ticket = ++sync.reads;
        ++sync.readsInFlight;
    }
    const Result<std::optional<TaskComment>> c = co_await fetchOne(id);
    if (!self)
        co_return;
    bool latest = false;
    {
        RowSync &sync = m_sync[id];
        --sync.readsInFlight;
        // An answer that lands during a write may predate it, so it is not applied; endWrite is
        // asked to read the row once more.
        if (sync.writes > 0)
            sync.readAgain = true;
        latest = sync.reads == ticket && sync.writes == 0;
    }
    forgetIfIdle(id);
    if (!latest || !m_ref.mounted() || !c.ok() || !c.value())
        co_return;
    const int row = rowOf(id);
    // An equal row is left alone, so the echo of our own write causes no signal. A row that is not
    // in the list is not added here.
    if (row >= 0 && !(items().at(row) == *c.value())) {
        changedDuringRead(id);
        replaceAt(row, *c.value());
    }
}

void TaskCommentsNotifier::beginWrite(const QString &id)
{
    changedDuringRead(id);
    RowSync &sync = m_sync[id];
    // Taking a number without reading makes the tickets of reads already out stale, so an old
    // answer cannot overwrite the change just shown.
    ++sync.reads;
    ++sync.writes;
    if (sync.readsInFlight > 0)
        sync.readAgain = true;
}

void TaskCommentsNotifier::endWrite(const QString &id)
{
    changedDuringRead(id);
    bool readAgain = false;
    {
        RowSync &sync = m_sync[id];
        ++sync.reads;
        --sync.writes;
        // A read still out began before this end: its answer will not be applied.
        if (sync.readsInFlight > 0)
            sync.readAgain = true;
        // With several writes open on one row, only the end of the last one starts the new read;
        // an earlier one would be discarded again. The flag is cleared first so that the read
        // happens once.
        readAgain = sync.writes == 0 && sync.readAgain;
        if (readAgain)
            sync.readAgain = false;
    }
    forgetIfIdle(id);
    if (readAgain)
        onUpdate(id);
}

void TaskCommentsNotifier::forgetIfIdle(const QString &id)
{
    const auto it = m_sync.constFind(id);
    // Once nothing is pending the counters can start again from 0: no read is left that holds an
    // old ticket. This keeps m_sync from growing with each comment touched.
    if (it != m_sync.cend() && it->readsInFlight == 0 && it->writes == 0 && !it->readAgain)
        m_sync.erase(it);
}

void TaskCommentsNotifier::onDelete(const QString &id)
{
    if (!m_ref.mounted())
        return;
    // Noted even when the row is not in the list, because a thread read still out may carry it and
    // would bring it back.
    changedDuringRead(id);
    bool removed = false;
    // Looks the id up afresh after each removal, as the rows shift. When the event for our own
    // deletion arrives, nothing is found and no signal is sent.
    for (int row = rowOf(id); row >= 0; row = rowOf(id)) {
        removeAt(row);
        removed = true;
    }
    if (removed)
        Q_EMIT countChanged();
}

void TaskCommentsNotifier::onStatus(supabase::ChannelStatus status)
{
    if (status != supabase::ChannelStatus::Subscribed) {
        // Statuses before the first subscription are part of joining and do not count as a drop.
        // Only "subscribed, something else, subscribed" leads to a reload of a thread that had
        // loaded.
        if (m_subscribedOnce)
            m_dropped = true;
        return;
    }
    const bool rejoin = m_dropped;
    m_subscribedOnce = true;
    m_dropped = false;
    // After a drop the thread is read again; so is a thread whose first load failed (the connection is back).
    if (rejoin || m_state == Failed)
        load();
}

QCoro::Task<Result<void>> TaskCommentsNotifier::editComment(QString commentId, QString content)
{
    QPointer<TaskCommentsNotifier> self(this);
    // One instant serves both the row shown now, in local time, and the value sent to the server.
    const QDateTime at = clock().now().toUTC();
    std::optional<TaskComment> before;
    if (m_delivered) {
        const int row = rowOf(commentId);
        if (row >= 0) {
            before = items().at(row);
            replaceAt(row, before->withContent(content, at.toLocalTime()));
        }
    }
    // Lives until the coroutine ends, so its scope covers the request and the rollback below.
    const RowWrite writing(this, commentId);
    supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client)
        co_return noClient();
    PostgrestQuery q = client->from(kTable);
    // Selecting the id makes the answer list the rows that were changed; an empty list means that
    // none was.
    q.update(QJsonObject{{u"content"_s, content}, {u"edited"_s, true}, {u"edited_at"_s, wireTimeText(at)}})
        .eq(u"id"_s, commentId)
        .select(u"id"_s);
    const Result<PostgrestResponse> r = co_await q.execute();
    // A row the rules keep from us is left as it was without an error: that is a failure too.
    if (r.ok() && !r.value().data.toArray().isEmpty())
        co_return Result<void>();
    if (self && m_ref.mounted() && before) {
        // The position is looked up again because rows may have come or gone during the wait; a
        // row deleted meanwhile is not put back.
        const int row = rowOf(commentId);
        if (row >= 0)
            replaceAt(row, *before);
    }
    if (!r.ok())
        co_return r.error();
    co_return Error::other(u"Không sửa được bình luận này"_s);
}

QCoro::Task<Result<void>> TaskCommentsNotifier::toggleLike(QString commentId, QString userId)
{
    QPointer<TaskCommentsNotifier> self(this);
    const TaskComment *found = find(commentId);
    if (!found)
        co_return Result<void>();
    QStringList from = found->likes();
    const QStringList original = from;
    QStringList next = toggled(from, userId);
    // `found` points into the list that this call changes, so it is not used after this line; what
    // is needed later was copied above.
    replaceAt(rowOf(commentId), found->withLikes(next));
    const RowWrite writing(this, commentId);
    // The result if there is no client on the first attempt; each later way out of the loop has
    // set its own error.
    Error failure = noClient();
    for (int attempt = 0; attempt < kLikeAttempts; ++attempt) {
        supabase::SupabaseClient *client = supabase::supabaseClient();
        if (!client)
            break;
        // Written only while the row still holds the likes this toggle started from, so that two members
        // liking at once keep both their ids.
        PostgrestQuery q = client->from(kTable);
        q.update(QJsonObject{{u"likes"_s, QJsonArray::fromStringList(next)}})
            .eq(u"id"_s, commentId)
            .eq(u"likes"_s, likesJson(from))
            .select(u"id"_s);
        const Result<PostgrestResponse> r = co_await q.execute();
        if (!r.ok()) {
            failure = r.error();
            break;
        }
        if (!r.value().data.toArray().isEmpty()) {
            // The row held `next` when it was written, whatever a read answered meanwhile.
            if (self && m_ref.mounted()) {
                const int row = rowOf(commentId);
                if (row >= 0 && items().at(row).likes() != next)
                    replaceAt(row, items().at(row).withLikes(next));
            }
            co_return Result<void>();
        }
        // Somebody else changed the likes meanwhile: start again from the row as it is now.
        const Result<std::optional<TaskComment>> fresh = co_await fetchOne(commentId);
        if (!fresh.ok()) {
            failure = fresh.error();
            break;
        }
        if (!fresh.value()) {
            failure = Error::other(u"Bình luận không còn"_s);
            break;
        }
        // Example: the row had [a] and b likes it, so [a,b] is sent on condition of [a]. If c got
        // in first, the row holds [a,c] and nothing matches; the next attempt starts from [a,c]
        // and sends [a,c,b], keeping both likes.
        from = fresh.value()->likes();
        next = toggled(from, userId);
        // Set ahead of the next attempt, so that running out of attempts returns this message.
        failure = Error::other(u"Lượt thích đổi liên tục, thử lại sau"_s);
        if (self && m_ref.mounted()) {
            const int row = rowOf(commentId);
            if (row >= 0)
                replaceAt(row, items().at(row).withLikes(next));
        }
    }
    if (self && m_ref.mounted()) {
        const int row = rowOf(commentId);
        // Undone only while the row still shows the list this toggle put there; a different list
        // came from elsewhere and is kept.
        if (row >= 0 && items().at(row).likes() == next)
            replaceAt(row, items().at(row).withLikes(original));
    }
    co_return failure;
}

QCoro::Task<Result<void>> TaskCommentsNotifier::deleteComment(QString commentId)
{
    QPointer<TaskCommentsNotifier> self(this);
    // Position and copy are taken before onDelete removes the row, since a failed request needs
    // both to put it back.
    const int at = rowOf(commentId);
    std::optional<TaskComment> removed;
    if (at >= 0)
        removed = items().at(at);
    onDelete(commentId);
    supabase::SupabaseClient *client = supabase::supabaseClient();
    Result<void> outcome;
    if (!client) {
        outcome = noClient();
    } else {
        PostgrestQuery q = client->from(kTable);
        q.remove().eq(u"id"_s, commentId).select(u"id"_s);
        const Result<PostgrestResponse> r = co_await q.execute();
        if (!r.ok())
            outcome = r.error();
        else if (r.value().data.toArray().isEmpty())
            outcome = Error::other(u"Không xoá được bình luận này"_s);
    }
    if (outcome.ok())
        co_return outcome;
    // A reload may have restored the comment already, in which case inserting it again would
    // double it.
    if (self && m_ref.mounted() && removed && rowOf(commentId) < 0) {
        changedDuringRead(commentId);
        // The list may have shrunk during the wait: a comment taken from row 5 goes back at row 3
        // when only 3 rows are left.
        insertAt(std::min(at, rowCount()), *removed);
        Q_EMIT countChanged();
    }
    co_return outcome;
}

void TaskCommentsNotifier::toggleMyLike(const QString &commentId)
{
    if (m_me.isEmpty())
        return;
    // The lambda captures nothing and gets its values as parameters, because those are kept in the
    // coroutine's frame, while captures would vanish with the temporary lambda at its first
    // suspension. A failed like is only logged.
    [](QPointer<TaskCommentsNotifier> self, QCoro::Task<Result<void>> task) -> QCoro::Task<> {
        const Result<void> r = co_await std::move(task);
        if (!r.ok())
            logLine(kLog, u"không đổi được lượt thích: "_s + r.error().message);
        Q_UNUSED(self);
    }(QPointer<TaskCommentsNotifier>(this), toggleLike(commentId, m_me));
}

void TaskCommentsNotifier::removeComment(const QString &commentId)
{
    [](QPointer<TaskCommentsNotifier> self, QCoro::Task<Result<void>> task) -> QCoro::Task<> {
        const Result<void> r = co_await std::move(task);
        // Unlike a like, a failed deletion is reported to the user, provided the model is still
        // there to send the signal.
        if (!r.ok() && self)
            Q_EMIT self->errorShown(u"Xoá bình luận thất bại: "_s + r.error().message);
    }(QPointer<TaskCommentsNotifier>(this), deleteComment(commentId));
}

const ProviderFamily<TaskCommentsNotifier, QString> taskCommentsProvider{
    u"taskCommentsProvider"_s, [](Ref &ref, const QString &taskId) {
        auto notifier = std::make_shared<TaskCommentsNotifier>(ref, taskId);
        // The constructor alone neither opens the channel nor loads the thread, so a notifier
        // built elsewhere needs this call too.
        notifier->start();
        return notifier;
    }};

} // namespace kv
