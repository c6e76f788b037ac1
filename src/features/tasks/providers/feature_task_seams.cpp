#include "features/tasks/providers/feature_task_seams.h"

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

// The routed app's task list reloads, when it exists.
QCoro::Task<> refreshRoutedList()
{
    ProviderContainer *container = PushService::container();
    if (!container || !container->exists(tasksProvider))
        co_return;
    if (const std::shared_ptr<TasksNotifier> tasks = container->read(tasksProvider))
        co_await tasks->refresh();
}

} // namespace

void sendMarkTaskRead(const QString &taskId)
{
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
    const QString code = co_await m_backend.confirmDeadline(taskId, messageId, reportDone);
    co_await refreshRoutedList();
    co_return code;
}

QCoro::Task<QString> FeatureTaskActions::requestExtension(QString taskId, QDateTime newDue, QString reason,
                                                          QString messageId)
{
    const QString code = co_await m_backend.requestExtension(taskId, newDue, reason, messageId);
    co_await refreshRoutedList();
    co_return code;
}

QCoro::Task<QString> FeatureTaskActions::decideExtension(QString taskId, bool approve, QString messageId)
{
    const QString code = co_await m_backend.decideExtension(taskId, approve, messageId);
    co_await refreshRoutedList();
    co_return code;
}

} // namespace kv
