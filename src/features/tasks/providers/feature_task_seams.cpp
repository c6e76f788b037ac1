/*
 * Connects callers outside the tasks feature to its providers and to the backend. The hooks look
 * up a notifier through the caller's `Ref` and do nothing when there is none, while the actions go
 * through the container held by `PushService`. Marking a task read has two separate halves,
 * `markReadLocal` for the list in memory and `sendTaskRead` for the server, and neither calls the
 * other.
 */
#include "features/tasks/providers/feature_task_seams.h"

#include "features/tasks/actions/task_actions.h"
#include "features/tasks/providers/task_providers.h"
#include "services/push/push_service.h"
#include "supabase/supabase_client.h"
#include "utils/log.h"

namespace kv {

namespace {

QCoro::Task<> markTaskRead(QString taskId)
{
    supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client)
        co_return;
    const supabase::PostgrestQuery q = client->rpc(QStringLiteral("mark_task_read"), {{QStringLiteral("p_task_id"), taskId}});
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    if (!r.ok())
        logLine(u"[tasks] ", QStringLiteral("mark_task_read lỗi (bỏ qua): ") + r.error().toString());
}

// The routed app's task actions, when its container exists.
std::shared_ptr<tasks::TaskActions> appActions()
{
    // Null comes back both without a container and when the provider holds no actions; callers
    // take either as the sign to use `m_backend`.
    ProviderContainer *container = PushService::container();
    return container ? container->read(taskActionsProvider) : nullptr;
}

} // namespace

void sendMarkTaskRead(const QString &taskId)
{
    // A QCoro task starts running at once and goes on after its handle is dropped, so the returned
    // task can be ignored here. The coroutine owns its copy of the id.
    markTaskRead(taskId);
}

void FeatureTaskHooks::markReadLocal(Ref &ref, const QString &taskId)
{
    if (const auto tasks = ref.read(tasksProvider))
        tasks->markReadLocal(taskId);
}

void FeatureTaskHooks::sendTaskRead(const QString &taskId)
{
    sendMarkTaskRead(taskId);
}

void FeatureTaskHooks::selectTask(Ref &ref, const QString &taskId)
{
    if (const auto selected = ref.read(selectedTaskProvider))
        selected->set(taskId);
}

QCoro::Task<QString> FeatureTaskActions::confirmDeadline(QString taskId, QString messageId, bool reportDone)
{
    // The shared pointer lives in the coroutine frame, so the actions object stays alive during
    // the wait even if the container lets go of it. The same holds for the two methods below.
    if (const std::shared_ptr<tasks::TaskActions> actions = appActions())
        co_return co_await actions->confirmDeadline(taskId, messageId, reportDone);
    co_return co_await m_backend.confirmDeadline(taskId, messageId, reportDone);
}

QCoro::Task<QString> FeatureTaskActions::requestExtension(QString taskId, QDateTime newDue, QString reason,
                                                          QString messageId)
{
    if (const std::shared_ptr<tasks::TaskActions> actions = appActions())
        co_return co_await actions->requestExtension(taskId, newDue, reason, messageId);
    co_return co_await m_backend.requestExtension(taskId, newDue, reason, messageId);
}

QCoro::Task<QString> FeatureTaskActions::decideExtension(QString taskId, bool approve, QString messageId)
{
    if (const std::shared_ptr<tasks::TaskActions> actions = appActions())
        co_return co_await actions->decideExtension(taskId, approve, messageId);
    co_return co_await m_backend.decideExtension(taskId, approve, messageId);
}

} // namespace kv
