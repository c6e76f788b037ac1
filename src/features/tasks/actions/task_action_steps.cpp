/*
 * Holds the shared steps that task writes are built from: who is signed in, list and detail
 * refreshes, activity rows, and the two writes that follow from others. Local reads go through
 * providers, database work through queries that return a Result. syncParentStatus brings a task in
 * line with its checklist and logs what it changed, while ensureTaskAssignee repeats its read and
 * write when the list changed in between.
 */
#include "features/tasks/actions/task_action_steps.h"

#include "features/tasks/actions/task_activity.h"
#include "features/tasks/models/task.h"
#include "features/tasks/providers/task_detail_providers.h"
#include "features/tasks/providers/task_providers.h"
#include "models/json_fields.h"
#include "providers/current_user.h"

#include <QJsonArray>

namespace kv::taskwrites {

namespace {
using namespace Qt::Literals::StringLiterals;
using supabase::FilterValue;
using supabase::IsValue;
constexpr int kAssigneeAttempts = 3;
} // namespace

std::optional<QString> signedIn(Ref &ref)
{
    const std::shared_ptr<QString> me = ref.read(currentUserIdProvider);
    // An empty id counts as signed out, so callers need to test only the optional.
    if (!me || me->isEmpty())
        return std::nullopt;
    return *me;
}

std::optional<QString> statusInList(Ref &ref, const QString &taskId)
{
    const std::shared_ptr<std::optional<Task>> task = ref.read(taskByIdProvider(taskId));
    // Two levels can be empty: the provider's value and the task inside it.
    if (!task || !*task)
        return std::nullopt;
    return (*task)->status();
}

QCoro::Task<> refreshList(Ref ref)
{
    ProviderContainer *container = ref.mounted() ? ref.container() : nullptr;
    // A list that no one has opened is left alone rather than read just to refresh it.
    if (!container || !container->exists(tasksProvider))
        co_return;
    if (const std::shared_ptr<TasksNotifier> tasks = ref.read(tasksProvider))
        co_await tasks->refresh();
}

void invalidate(Ref &ref, const QString &taskId, int details)
{
    ProviderContainer *container = ref.mounted() ? ref.container() : nullptr;
    if (!container)
        return;
    // details is a set of bits: Checklist | Activity reloads those two and leaves the attachments
    // as they are.
    if (details & int(Detail::Checklist))
        container->invalidate(taskChecklistProvider(taskId));
    if (details & int(Detail::Attachments))
        container->invalidate(taskAttachmentsProvider(taskId));
    if (details & int(Detail::Activity))
        container->invalidate(taskActivityProvider(taskId));
}

// Keeps the error and drops the response data, for callers that need only success or failure.
Result<void> outcome(const Result<supabase::PostgrestResponse> &r)
{
    if (!r.ok())
        return r.error();
    return {};
}

QCoro::Task<> logStatusChange(Ref ref, QString taskId, std::optional<QString> from, QString to, bool cascaded)
{
    const std::optional<QString> me = signedIn(ref);
    // An unknown old status is still logged; only a known, equal one is skipped. Without a
    // signed-in user there is no one to name in the row.
    if ((from && *from == to) || !me)
        co_return;
    co_await insertActivity(statusChangeRow(taskId, *me, from, to, cascaded));
}

QCoro::Task<Result<void>> syncParentStatus(Ref ref, QString taskId, bool cascaded, bool subtaskCompleted)
{
    std::optional<supabase::PostgrestQuery> q = table(u"task_checklist"_s);
    if (!q)
        co_return noClient();
    q->select(u"status"_s).eq(u"task_id"_s, taskId);
    const Result<supabase::PostgrestResponse> rows = co_await run(*q);
    if (!rows.ok())
        co_return rows.error();
    const QJsonArray list = rows.value().data.toArray();
    // A task without subtasks keeps its own status.
    if (list.isEmpty())
        co_return Result<void>();
    QList<std::optional<QString>> statuses;
    for (const QJsonValue &v : list) {
        const QString s = json::text(v.toObject().value(u"status"_s));
        // A subtask with no status is counted as in progress.
        statuses << (s.isEmpty() ? TaskStatus::kInProgress : s);
    }
    const bool allDone = TaskStatus::allSubtasksDone(statuses);
    const std::optional<QString> parent = statusInList(ref, taskId);
    // The parent's status comes from the local list. If the task isn't there, parent is empty,
    // differs from in progress, and the write goes ahead.
    if (!allDone && parent != TaskStatus::kInProgress) {
        std::optional<supabase::PostgrestQuery> u = table(u"tasks"_s);
        if (!u)
            co_return noClient();
        // completed_at is cleared along with the status, so a reopened task keeps no completion
        // time.
        u->update(QJsonObject{{u"status"_s, TaskStatus::kInProgress}, {u"updated_at"_s, nowText()},
                              {u"completed_at"_s, QJsonValue()}})
            .eq(u"id"_s, taskId);
        const Result<supabase::PostgrestResponse> r = co_await run(*u);
        if (!r.ok())
            co_return r.error();
        // Logged only after the write succeeded, with the status read before it.
        co_await logStatusChange(ref, taskId, parent, TaskStatus::kInProgress, cascaded);
    }
    // Finished subtasks never close the parent here; they only add a row saying it awaits
    // confirmation, and only when a subtask was just completed.
    if (allDone && subtaskCompleted && parent != TaskStatus::kDone) {
        if (const std::optional<QString> me = signedIn(ref))
            co_await insertActivity(awaitConfirmRow(taskId, *me));
    }
    co_return Result<void>();
}

// Adds a person without losing someone added at the same time: read the list, extend it, and write
// only if the stored list is still the one read. A query error ends the attempts at once; only a
// missed write is tried again.
QCoro::Task<Result<void>> ensureTaskAssignee(QString taskId, QString userId)
{
    for (int attempt = 0; attempt < kAssigneeAttempts; ++attempt) {
        std::optional<supabase::PostgrestQuery> q = table(u"tasks"_s);
        if (!q)
            co_return noClient();
        q->select(u"assigned_to, assigned_to_ids"_s).eq(u"id"_s, taskId).single();
        const Result<supabase::PostgrestResponse> read = co_await run(*q);
        if (!read.ok())
            co_return read.error();
        const QJsonObject row = read.value().data.toObject();
        const QJsonValue idsValue = row.value(u"assigned_to_ids"_s);
        QStringList ids = json::textElements(idsValue);
        const std::optional<QString> main = json::optText(row.value(u"assigned_to"_s));
        // A row may hold a main assignee but no list. Main "a" with an empty list, adding "b",
        // gives the list a, b and keeps "a" as main.
        if (ids.isEmpty() && main)
            ids << *main;
        if (ids.contains(userId))
            co_return Result<void>();
        ids << userId;
        std::optional<supabase::PostgrestQuery> u = table(u"tasks"_s);
        if (!u)
            co_return noClient();
        // The new person becomes the main assignee only when there was none.
        u->update(QJsonObject{{u"assigned_to"_s, main ? *main : userId},
                              {u"assigned_to_ids"_s, QJsonArray::fromStringList(ids)},
                              {u"updated_at"_s, nowText()}})
            .eq(u"id"_s, taskId);
        // Only while nobody changed the list since it was read.
        if (idsValue.isArray())
            u->eq(u"assigned_to_ids"_s, supabase::postgrestArray(supabase::filterValues(json::textElements(idsValue))));
        else
            u->is(u"assigned_to_ids"_s, IsValue::Null);
        // Asks for the changed rows back, since an update that matches no row is not an error in
        // itself.
        u->select(u"id"_s);
        const Result<supabase::PostgrestResponse> written = co_await run(*u);
        if (!written.ok())
            co_return written.error();
        // An empty answer means the filter matched nothing, so the next round reads the row
        // afresh. After three such rounds the caller gets the error below.
        if (!written.value().data.toArray().isEmpty())
            co_return Result<void>();
    }
    co_return Error::other(u"Không thêm được người thực hiện vào nhiệm vụ (danh sách đổi liên tục)"_s);
}

} // namespace kv::taskwrites
