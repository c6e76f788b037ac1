#include "feature/task_hooks.h"

#include "supabase/supabase_client.h"
#include "utils/log.h"

#include <QJsonObject>

namespace kv {

namespace {

TaskHooks *&installedTaskHooks()
{
    static TaskHooks *hooks = nullptr;
    return hooks;
}

QCoro::Task<> sendMarkTaskRead(QString taskId)
{
    supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client)
        co_return;
    QJsonObject params;
    params.insert(QStringLiteral("p_task_id"), taskId);
    const supabase::PostgrestQuery q = client->rpc(QStringLiteral("mark_task_read"), params);
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    if (!r.ok())
        logLine(u"[tasks] ", QStringLiteral("mark_task_read lỗi (bỏ qua): ") + r.error().toString());
}

} // namespace

void PendingTaskHooks::markReadLocal(Ref &, const QString &taskId)
{
    markedReadLocal.append(taskId);
}

void PendingTaskHooks::sendTaskRead(const QString &taskId)
{
    sentTaskReads.append(taskId);
    sendMarkTaskRead(taskId);
}

void PendingTaskHooks::selectTask(Ref &, const QString &taskId)
{
    selectedTasks.append(taskId);
}

PendingTaskHooks &pendingTaskHooks()
{
    static PendingTaskHooks hooks;
    return hooks;
}

TaskHooks &taskHooks()
{
    return installedTaskHooks() ? *installedTaskHooks() : pendingTaskHooks();
}

void setTaskHooks(TaskHooks *hooks)
{
    installedTaskHooks() = hooks;
}

} // namespace kv
