// The message list's pages: the first one, older ones, catch-up and jumps.
#include "features/chat/sync/message_sync.h"

#include "features/chat/providers/messages_internal.h"
#include "features/chat/providers/messages_notifier.h"
#include "models/wire_time.h"
#include "providers/app_visibility.h"
#include "providers/current_user.h"
#include "providers/profiles_providers.h"
#include "services/backend/catch_up_retry.h"
#include "services/backend/realtime_guard.h"
#include "utils/clock.h"

#include <QSet>

#include <algorithm>

namespace kv {

using namespace messages_detail;
using supabase::Order;
using supabase::PostgrestQuery;
using supabase::supabaseClient;

namespace {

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

} // namespace

// ---- life

MessageSync::MessageSync(MessagesNotifier &list) : m_list(list), m_channelStamp(clock().nowMs()) {}

MessageSync::~MessageSync()
{
    dispose();
}

bool MessageSync::mounted() const
{
    return m_list.mounted();
}

void MessageSync::start()
{
    // Kept alive while the chat is open: the user filters hidden messages, the people name senders of
    // live inserts.
    Ref ref = m_list.ref();
    ref.listen<QString>(currentUserIdProvider, [](const std::shared_ptr<QString> &) {});
    QPointer<MessageSync> self(this);
    ref.listen<AsyncValue<QList<Profile>>>(allProfilesProvider, [self](const auto &) {
        if (self)
            self->m_profileIndexStale = true;
    });
    subscribe();
    loadInitial();
    // A return to the foreground catches up on what arrived meanwhile.
    auto wasForeground = std::make_shared<bool>(true);
    if (auto v = ref.read(appVisibilityProvider))
        *wasForeground = v->visibility == AppVisibility::foreground;
    ref.listen<AppVisibilityState>(appVisibilityProvider, [self, wasForeground](const auto &state) {
        const bool now = state && state->visibility == AppVisibility::foreground;
        const bool resumed = now && !*wasForeground;
        *wasForeground = now;
        if (resumed && self && self->mounted())
            self->catchUp();
    });
}

void MessageSync::dispose()
{
    m_disposed = true;
    m_firstPage.set(false); // a jump waiting for it ends
    if (m_guard) {
        m_guard->dispose();
        delete m_guard.data();
    }
    m_guard.clear();
}

// ---- reading pages

// One query for the quoted messages of the whole list.
QCoro::Task<Result<QList<Message>>> MessageSync::enrichReplies(QList<Message> list)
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

PostgrestQuery MessageSync::pageQuery() const
{
    PostgrestQuery q = supabaseClient()->from(kMessages);
    q.select(messageSelect).eq(kGroupId, m_list.groupId());
    return q;
}

// ---- first page

QCoro::Task<> MessageSync::loadInitial()
{
    QPointer<MessageSync> self(this);
    if (!supabaseClient()) {
        m_list.fail(noClient());
        m_firstPage.set(false);
        co_return;
    }
    Result<QList<Message>> page = co_await newestPage();
    if (!self || !self->mounted())
        co_return;
    if (!page) {
        self->replaceList({});
        self->m_list.fail(page.error());
        self->m_firstPage.set(false);
        // The page is fetched again, with growing delays, until the backend answers: an open chat
        // comes back by itself when the connection does.
        self->keepCatchingUp();
        co_return;
    }
    self->showNewestPage(std::move(page).value());
    self->m_firstPage.set(true);
}

QCoro::Task<Result<QList<Message>>> MessageSync::newestPage()
{
    QPointer<MessageSync> self(this);
    PostgrestQuery q = pageQuery();
    newestFirst(q);
    q.limit(MessagesNotifier::kPageSize);
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    if (!self || !self->mounted())
        co_return Error::cancelled();
    if (!r)
        co_return r.error();
    const QJsonArray rows = rowsOf(r.value().data);
    Result<QList<Message>> page = co_await self->enrichReplies(parseMessages(rows));
    if (!self || !self->mounted())
        co_return Error::cancelled();
    if (page)
        self->m_list.setHasMore(rows.size() == MessagesNotifier::kPageSize);
    co_return page;
}

void MessageSync::showNewestPage(QList<Message> page)
{
    QList<Message> merged = m_list.filterHidden(std::move(page));
    QSet<QString> ids;
    for (const Message &m : merged)
        ids.insert(m.id());
    // Messages that arrived live while the page was loading stay.
    for (const Message &m : m_list.messages())
        if (!ids.contains(m.id()))
            merged.append(m);
    replaceList(m_list.sorted(std::move(merged)));
}

// A list whose first page failed: the page again, shown once it arrives.
QCoro::Task<Result<void>> MessageSync::reloadFailedList()
{
    QPointer<MessageSync> self(this);
    Result<QList<Message>> page = co_await newestPage();
    if (!self || !self->mounted())
        co_return Error::cancelled();
    if (!page)
        co_return page.error();
    self->showNewestPage(std::move(page).value());
    co_return Result<void>();
}

void MessageSync::replaceList(QList<Message> next)
{
    ++m_generation;
    m_list.setList(std::move(next));
}

// ---- older pages

QCoro::Task<Result<void>> MessageSync::loadMore()
{
    if (!m_list.hasMore() || m_list.isLoadingMore() || m_list.store().isEmpty()
        || m_list.status() != MessagesNotifier::Status::Data || !mounted())
        co_return Result<void>();
    QPointer<MessageSync> self(this);
    m_list.setLoadingMore(true);
    // The cursor is the oldest message's created_at as stored (microseconds) and its id: rows that share
    // the boundary time are kept, however many share it.
    const std::optional<Message> oldest = m_list.store().pageCursor();
    if (!oldest) {
        m_list.setLoadingMore(false);
        co_return Result<void>();
    }
    const quint64 generation = m_generation;
    PostgrestQuery q = pageQuery();
    olderThan(q, oldest->createdAtRaw(), oldest->id(), false);
    newestFirst(q);
    q.limit(MessagesNotifier::kPageSize);
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    if (!self)
        co_return Error::cancelled();
    if (!r) {
        self->m_list.setLoadingMore(false);
        co_return r.error();
    }
    const QJsonArray rows = rowsOf(r.value().data);
    Result<QList<Message>> page = co_await self->enrichReplies(parseMessages(rows));
    if (!self)
        co_return Error::cancelled();
    MessagesNotifier &list = self->m_list;
    list.setLoadingMore(false);
    if (self->m_generation != generation) // the list restarted meanwhile: this page no longer follows on
        co_return Result<void>();
    list.setHasMore(rows.size() == MessagesNotifier::kPageSize);
    if (!page)
        co_return page.error();
    if (!list.mounted())
        co_return Result<void>();
    QList<Message> fresh;
    QSet<QString> seen;
    for (const Message &m : list.filterHidden(std::move(page).value()))
        if (!list.store().contains(m.id()) && !seen.contains(m.id())) {
            seen.insert(m.id());
            fresh.append(m);
        }
    list.mergeIn(std::move(fresh), false);
    co_return Result<void>();
}

// ---- catch-up

QCoro::Task<> MessageSync::catchUp()
{
    QCoro::Task<Result<void>> once = catchUpOnce();
    const Result<void> r = co_await std::move(once);
    Q_UNUSED(r); // failures leave the list as it was
}

// After the channel was subscribed again, what was missed must arrive, and a first page that failed
// must be fetched: catch-up is tried again, with growing delays, until it gets through (or the chat
// closes, or the user signs out).
void MessageSync::keepCatchingUp()
{
    QPointer<MessageSync> self(this);
    m_catchUp.start(QStringLiteral("tin nhắn của nhóm ") + m_list.groupId(), m_list.ref().liveness(),
                    [self]() -> QCoro::Task<Result<void>> {
                        if (!self || !self->mounted())
                            return cancelledAttempt();
                        return self->catchUpOnce();
                    });
}

QCoro::Task<Result<void>> MessageSync::catchUpOnce()
{
    if (!mounted())
        co_return Error::cancelled();
    if (m_list.status() == MessagesNotifier::Status::Error && supabaseClient()) {
        QCoro::Task<Result<void>> reload = reloadFailedList();
        const Result<void> reloaded = co_await std::move(reload);
        co_return reloaded;
    }
    if (m_list.status() != MessagesNotifier::Status::Data || !supabaseClient())
        co_return Result<void>(); // nothing shown to catch up on; the first load brings everything
    QPointer<MessageSync> self(this);
    QString since;
    for (int pos = m_list.store().count() - 1; pos >= 0; --pos)
        if (!m_list.store().at(pos).isPending()) {
            since = m_list.store().at(pos).createdAtRaw();
            break;
        }
    if (since.isEmpty())
        since = catchUpStartFallback();

    const quint64 generation = m_generation;
    QJsonArray gathered;
    QSet<QString> gatheredIds;
    bool capped = false;
    for (int page = 0; page < MessagesNotifier::kCatchUpPages; ++page) {
        PostgrestQuery q = self->pageQuery();
        q.gte(kCreatedAt, since).order(kCreatedAt, Order::Ascending).limit(MessagesNotifier::kPageSize);
        const Result<supabase::PostgrestResponse> r = co_await q.execute();
        if (!self || !self->mounted())
            co_return Error::cancelled();
        if (!r)
            co_return r.error(); // the list stays as it was
        if (self->m_generation != generation)
            co_return Result<void>(); // a restarted list has its own newest page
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
        if (rows.size() < MessagesNotifier::kPageSize)
            break;
        if (fresh == 0 || page == MessagesNotifier::kCatchUpPages - 1) {
            capped = true; // more than the cap, or no progress: a hole would remain
            break;
        }
    }
    if (capped) {
        QCoro::Task<Result<void>> restart = self->resetToNewestPage();
        const Result<void> restarted = co_await std::move(restart);
        co_return restarted;
    }
    if (gathered.isEmpty())
        co_return Result<void>();
    Result<QList<Message>> parsed = co_await self->enrichReplies(parseMessages(gathered));
    if (!self || !self->mounted())
        co_return Error::cancelled();
    if (!parsed)
        co_return parsed.error();
    if (self->m_generation != generation)
        co_return Result<void>();
    MessagesNotifier &list = self->m_list;
    // The rows came oldest first; the merge keeps rows of one sort key (a millisecond) in the order it
    // is given, newest first.
    QList<Message> fresh;
    const QList<Message> shown = list.filterHidden(std::move(parsed).value());
    for (auto it = shown.crbegin(); it != shown.crend(); ++it)
        if (!list.store().contains(it->id()))
            fresh.append(*it);
    list.mergeIn(std::move(fresh), true);
    co_return Result<void>();
}

// When more was missed than catch-up fetches, the list restarts from the newest page (pending copies
// kept) rather than show the older part as if it followed on.
QCoro::Task<Result<void>> MessageSync::resetToNewestPage()
{
    QPointer<MessageSync> self(this);
    Result<QList<Message>> page = co_await newestPage();
    if (!self || !self->mounted())
        co_return Error::cancelled();
    if (!page)
        co_return page.error();
    MessagesNotifier &list = self->m_list;
    QList<Message> next = list.filterHidden(std::move(page).value());
    for (const Message &m : list.messages())
        if (m.isPending())
            next.append(m);
    self->replaceList(list.sorted(std::move(next)));
    co_return Result<void>();
}

// ---- jump

QCoro::Task<Result<void>> MessageSync::jumpToMessage(QString messageId)
{
    QPointer<MessageSync> self(this);
    // A jump joins its pages onto the newest ones: during the first load it waits for them.
    if (!m_firstPage.isSet()) {
        co_await m_firstPage.wait();
        if (!self || self->m_disposed)
            co_return Result<void>();
    }
    // A restart of the list while the jump loaded would leave its pages beside the new ones: again.
    for (int attempt = 0;; ++attempt) {
        bool replaced = false;
        Result<void> r = co_await self->jumpOnce(messageId, &replaced);
        if (!self || !replaced || attempt == 2)
            co_return r;
    }
}

QCoro::Task<Result<void>> MessageSync::jumpOnce(QString messageId, bool *replaced)
{
    if (m_list.store().contains(messageId) || !mounted())
        co_return Result<void>();
    const quint64 generation = m_generation;
    auto *client = supabaseClient();
    if (!client)
        co_return noClient();
    QPointer<MessageSync> self(this);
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
    pageQ.limit(MessagesNotifier::kPageSize);
    const Result<supabase::PostgrestResponse> pr = co_await pageQ.execute();
    if (!self || !self->mounted())
        co_return Result<void>();
    if (!pr)
        co_return pr.error();
    const QJsonArray pageRows = rowsOf(pr.value().data);
    self->m_list.setHasMore(pageRows.size() == MessagesNotifier::kPageSize);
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
    if (self->m_list.count() > 0 && self->m_list.store().at(0).createdAt() >= targetTime) {
        QString upperAt = self->m_list.store().at(0).createdAtRaw();
        QString upperId = self->m_list.store().at(0).id();
        QJsonArray gapRows;
        for (;;) {
            PostgrestQuery g = self->pageQuery();
            between(g, upperAt, upperId, targetAt, messageId);
            newestFirst(g);
            g.limit(MessagesNotifier::kJumpGapLimit);
            const Result<supabase::PostgrestResponse> gr = co_await g.execute();
            if (!self || !self->mounted())
                co_return Result<void>();
            if (!gr)
                co_return gr.error();
            const QJsonArray rows = rowsOf(gr.value().data);
            for (const QJsonValue &v : rows)
                gapRows.append(v);
            if (rows.size() < MessagesNotifier::kJumpGapLimit)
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
        gap = self->m_list.filterHidden(std::move(enriched).value());
    }

    if (self->m_generation != generation) {
        *replaced = true;
        co_return Result<void>();
    }
    MessagesNotifier &list = self->m_list;
    QList<Message> merged = list.messages();
    QSet<QString> ids;
    for (const Message &m : merged)
        ids.insert(m.id());
    for (const QList<Message> &part : {gap, list.filterHidden(std::move(page).value())})
        for (const Message &m : part)
            if (!ids.contains(m.id())) {
                ids.insert(m.id());
                merged.append(m);
            }
    // By creation time alone; the poll bump returns with the next sorting merge.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const Message &a, const Message &b) { return a.createdAt() > b.createdAt(); });
    list.setList(merged);
    co_return Result<void>();
}

} // namespace kv
