/*
 * Supplies what a task's detail view reads: the task itself, taken from the loaded task list, and
 * its checklist, attachments and activity, each fetched per task id. `taskByIdProvider` follows
 * the list's `tasksChanged` signal, while the three fetched lists depend on `TaskDetailChannel`,
 * which listens to their tables and invalidates the matching provider so that it loads again. The
 * channel never edits a list itself; events only decide which list is stale.
 */
#include "features/tasks/providers/task_detail_providers.h"

#include "features/tasks/providers/task_providers.h"
#include "supabase/realtime/realtime_client.h"
#include "supabase/supabase_client.h"
#include "utils/log.h"

#include <QJsonArray>
#include <QSet>

namespace kv {

namespace {

using namespace Qt::Literals::StringLiterals;
using supabase::Order;
using supabase::PostgrestQuery;
using supabase::PostgrestResponse;

const QString kTaskDetailLog = u"[tasks] "_s;
const QString kChecklist = u"task_checklist"_s;
const QString kAttachments = u"task_attachments"_s;
const QString kActivity = u"task_activity_log"_s;

Error noClient()
{
    return Error::other(u"Chưa kết nối máy chủ"_s);
}

// The rows of an answer read as records; a row that cannot be read is logged and left out.
template<typename T>
Result<QList<T>> recordsOf(const Result<PostgrestResponse> &r, const std::function<QJsonObject(const QJsonObject &)> &prepare = {})
{
    // A failed request is passed on as the error, unlike a bad row, which costs only itself.
    if (!r.ok())
        return r.error();
    QList<T> out;
    for (const QJsonValue &v : r.value().data.toArray()) {
        const QJsonObject row = prepare ? prepare(v.toObject()) : v.toObject();
        Result<T> item = T::fromJson(row);
        if (item.ok())
            out.append(std::move(item).value());
        else
            logLine(kTaskDetailLog, u"bỏ qua một dòng: "_s + item.error().toString());
    }
    return out;
}

// Takes two requests: the checklist rows, then the profiles of the people assigned in them. Three
// items assigned to A, B and A ask for two profiles. An error in the second request fails the
// whole load, even though the rows have arrived.
QCoro::Task<Result<QList<TaskChecklistItem>>> loadChecklist(QString taskId)
{
    supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client)
        co_return noClient();
    PostgrestQuery q = client->from(kChecklist);
    q.select().eq(u"task_id"_s, taskId).order(u"sort_order"_s);
    const Result<PostgrestResponse> rows = co_await q.execute();
    if (!rows.ok())
        co_return rows.error();
    QStringList assignees;
    for (const QJsonValue &v : rows.value().data.toArray()) {
        const QJsonValue a = v.toObject().value(u"assignee_id"_s);
        if (a.isString() && !assignees.contains(a.toString()))
            assignees << a.toString();
    }
    QHash<QString, QJsonObject> profiles;
    // With nobody assigned there is nothing to look up, and the second request is left out.
    if (!assignees.isEmpty()) {
        // The client of before the wait may be gone (signed out, shut down): ask for the one in force.
        client = supabase::supabaseClient();
        if (!client)
            co_return noClient();
        PostgrestQuery p = client->from(u"profiles"_s);
        p.select(u"id, display_name, avatar_url"_s).in(u"id"_s, supabase::filterValues(assignees));
        const Result<PostgrestResponse> found = co_await p.execute();
        if (!found.ok())
            co_return found.error();
        for (const QJsonValue &v : found.value().data.toArray())
            if (v.toObject().value(u"id"_s).isString())
                profiles.insert(v.toObject().value(u"id"_s).toString(), v.toObject());
    }
    co_return recordsOf<TaskChecklistItem>(rows, [&profiles](const QJsonObject &row) {
        QJsonObject copy = row;
        const QJsonValue a = row.value(u"assignee_id"_s);
        // An item with no assignee, or one whose profile was not returned, gets an explicit JSON
        // null under `assignee`, so the key is present in every row handed to `fromJson`.
        const auto it = a.isString() ? profiles.constFind(a.toString()) : profiles.cend();
        copy.insert(u"assignee"_s, it == profiles.cend() ? QJsonValue() : QJsonValue(*it));
        return copy;
    });
}

QCoro::Task<Result<QList<TaskAttachment>>> loadAttachments(QString taskId)
{
    supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client)
        co_return noClient();
    PostgrestQuery q = client->from(kAttachments);
    q.select().eq(u"task_id"_s, taskId).order(u"created_at"_s);
    co_return recordsOf<TaskAttachment>(co_await q.execute());
}

QCoro::Task<Result<QList<TaskActivityLog>>> loadActivity(QString taskId)
{
    supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client)
        co_return noClient();
    PostgrestQuery q = client->from(kActivity);
    // The name after `!` tells PostgREST which foreign key to follow to `profiles`, so each entry
    // arrives with its author's name and avatar embedded and no second request is needed. Newest
    // entries come first.
    q.select(u"*, profiles!task_activity_log_user_id_fkey(display_name, avatar_url)"_s)
        .eq(u"task_id"_s, taskId)
        .order(u"created_at"_s, Order::Descending);
    co_return recordsOf<TaskActivityLog>(co_await q.execute());
}

// A family of lists loaded per task id, dropped when nothing watches them: only the detail channel keeps a
// list current, and it runs only while a screen shows the task, so a list kept past it would go stale.
template<typename T>
ProviderFamily<AsyncValue<QList<T>>, QString> watchedListFamily(const QString &name,
                                                                QCoro::Task<Result<QList<T>>> (*load)(QString))
{
    return ProviderFamily<AsyncValue<QList<T>>, QString>(name, [load](Ref &ref, const QString &taskId) {
        // The load is started here and the loading value returned right away. `load` and `taskId`
        // are captured by value because the loader may run after this function has returned.
        detail::runAsyncLoad<QList<T>>(ref, [load, taskId](Ref &) { return load(taskId); }, std::nullopt);
        return std::make_shared<AsyncValue<QList<T>>>(AsyncValue<QList<T>>::loading());
    });
}

std::optional<Task> taskIn(const std::shared_ptr<TasksNotifier> &tasks, const QString &id)
{
    // None stands for three cases alike: no notifier, a list not there yet, and an id that is not
    // listed. A found task is copied, since the pointer from `find` does not outlast a change of
    // the list.
    if (!tasks || !tasks->hasList())
        return std::nullopt;
    const Task *t = tasks->find(id);
    return t ? std::optional<Task>(*t) : std::nullopt;
}

template<typename T>
bool listHas(ProviderContainer &container, const Provider<AsyncValue<QList<T>>> &p, const QString &id)
{
    // Existence is asked first, so a list that nobody holds is answered with false and not read.
    if (!container.exists(p))
        return false;
    const auto value = container.read(p);
    if (!value || !value->hasValue())
        return false;
    for (const T &item : value->value())
        if (item.id() == id)
            return true;
    return false;
}

} // namespace

const ProviderFamily<std::optional<Task>, QString> taskByIdProvider{
    u"taskByIdProvider"_s,
    [](Ref &ref, const QString &id) {
        const std::shared_ptr<TasksNotifier> tasks = ref.watch(tasksProvider);
        auto value = std::make_shared<std::optional<Task>>(taskIn(tasks, id));
        if (tasks) {
            // The handler is stored in a connection on the notifier itself; a shared pointer in it
            // would keep the notifier alive for as long as the connection lasts.
            const std::weak_ptr<TasksNotifier> weak = tasks;
            auto last = std::make_shared<std::optional<Task>>(*value);
            Ref self = ref;
            const QMetaObject::Connection c = QObject::connect(tasks.get(), &TaskListModel::tasksChanged, tasks.get(),
                                                               [self, weak, id, last]() mutable {
                                                                   std::optional<Task> next = taskIn(weak.lock(), id);
                                                                   // `tasksChanged` fires for a change to any row, so
                                                                   // the task is compared with the last one seen. When
                                                                   // task A is patched, the provider of task B finds
                                                                   // its copy equal and its watchers are not told. A
                                                                   // task that leaves the list turns the value to none.
                                                                   if (next == *last)
                                                                       return;
                                                                   *last = next;
                                                                   self.setValue(std::make_shared<std::optional<Task>>(next));
                                                               });
            // Without this the handler would go on setting a value through `self` after the
            // provider is disposed, because the notifier can outlive it.
            ref.onDispose([c] { QObject::disconnect(c); });
        }
        return value;
    },
    ProviderLifetime::KeepAlive};

const ProviderFamily<ChecklistValue, QString> taskChecklistProvider =
    watchedListFamily<TaskChecklistItem>(u"taskChecklistProvider"_s, &loadChecklist);
const ProviderFamily<AttachmentsValue, QString> taskAttachmentsProvider =
    watchedListFamily<TaskAttachment>(u"taskAttachmentsProvider"_s, &loadAttachments);
const ProviderFamily<ActivityValue, QString> taskActivityProvider =
    watchedListFamily<TaskActivityLog>(u"taskActivityProvider"_s, &loadActivity);

TaskDetailChannel::TaskDetailChannel(Ref ref, QString taskId) : m_ref(std::move(ref)), m_taskId(std::move(taskId))
{
    supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client)
        return;
    // The callbacks can be called after this object is gone, so they hold a QPointer, which turns
    // null on destruction, and not `this`.
    QPointer<TaskDetailChannel> self(this);
    supabase::RealtimeChannel *channel = client->channel(u"task_detail:"_s + m_taskId);
    // The change handlers are added before `subscribe` because the join request tells the server
    // which tables to send. The last filter field is empty, so rows of other tasks can arrive too
    // and `onChange` sorts them out. `table` is captured by value, as the loop's strings are gone
    // when an event comes.
    for (const QString &table : {kChecklist, kAttachments, kActivity})
        channel->onPostgresChanges(supabase::PostgresChangeFilter{u"*"_s, u"public"_s, table, {}},
                                   [self, table](const supabase::PostgresChangePayload &e) {
                                       if (self)
                                           self->onChange(table, e);
                                   });
    channel->subscribe([self](supabase::ChannelStatus status, const QString &) {
        if (self)
            self->onStatus(status);
    });
    m_channel = channel;
}

TaskDetailChannel::~TaskDetailChannel()
{
    // The client is asked for again, since the one used in the constructor may have been replaced
    // or shut down; without a client there is nothing to leave.
    supabase::SupabaseClient *client = supabase::supabaseClient();
    if (client && m_channel)
        client->removeChannel(m_channel);
}

void TaskDetailChannel::onChange(const QString &table, const supabase::PostgresChangePayload &e)
{
    // A deleted row's old record carries by default only its primary key, so `task_id` cannot be
    // relied on. The row is taken as this task's when its id is in the loaded list.
    if (e.eventType == u"DELETE") {
        const QJsonValue id = e.oldRecord.value(u"id"_s);
        if (id.isString() && loadedListHas(table, id.toString()))
            invalidateTable(table);
        return;
    }
    const QJsonValue taskId = e.newRecord.value(u"task_id"_s);
    if (taskId.isString() && taskId.toString() == m_taskId)
        invalidateTable(table);
}

void TaskDetailChannel::onStatus(supabase::ChannelStatus status)
{
    // A lost connection counts only after a first successful join. The sequence subscribed, error,
    // subscribed sets `m_dropped` at the error and reloads at the second join, while error,
    // subscribed reloads nothing.
    if (status != supabase::ChannelStatus::Subscribed) {
        if (m_subscribedOnce)
            m_dropped = true;
        return;
    }
    const bool rejoin = m_dropped;
    m_subscribedOnce = true;
    m_dropped = false;
    if (!rejoin)
        return;
    // Changes made while the channel was down are not sent again after a rejoin, so all three
    // lists are loaded afresh.
    for (const QString &table : {kChecklist, kAttachments, kActivity})
        invalidateTable(table);
}

void TaskDetailChannel::invalidateTable(const QString &table)
{
    ProviderContainer *container = m_ref.container();
    // The container can outlive the provider that owns this channel, so both are checked before
    // anything is invalidated.
    if (!container || !m_ref.mounted())
        return;
    // Any name other than the first two falls through to the activity list, so a fourth table
    // needs its own branch both here and in `loadedListHas`.
    if (table == kChecklist)
        container->invalidate(taskChecklistProvider(m_taskId));
    else if (table == kAttachments)
        container->invalidate(taskAttachmentsProvider(m_taskId));
    else
        container->invalidate(taskActivityProvider(m_taskId));
}

bool TaskDetailChannel::loadedListHas(const QString &table, const QString &id) const
{
    ProviderContainer *container = m_ref.container();
    if (!container)
        return false;
    if (table == kChecklist)
        return listHas(*container, taskChecklistProvider(m_taskId), id);
    if (table == kAttachments)
        return listHas(*container, taskAttachmentsProvider(m_taskId), id);
    return listHas(*container, taskActivityProvider(m_taskId), id);
}

// Holding this provider's value is what keeps the channel joined: when the last pointer to it
// goes, the destructor removes the channel. A screen that shows the lists must therefore watch
// this provider as well, or they will not follow changes.
const ProviderFamily<TaskDetailChannel, QString> taskDetailRealtimeProvider{
    u"taskDetailRealtimeProvider"_s,
    [](Ref &ref, const QString &taskId) { return std::make_shared<TaskDetailChannel>(ref, taskId); }};

} // namespace kv
