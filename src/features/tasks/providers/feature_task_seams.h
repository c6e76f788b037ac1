#pragma once

#include "feature/task_actions.h"
#include "feature/task_hooks.h"

namespace kv {

// What other features ask of the tasks feature, answered by the task list itself.
class FeatureTaskHooks : public TaskHooks
{
public:
    void markReadLocal(Ref &ref, const QString &taskId) override;
    void sendTaskRead(const QString &taskId) override;
    void selectTask(Ref &ref, const QString &taskId) override;
};

// The chat cards' task writes, handed to the routed app's TaskActions (which refresh its lists); the bare
// procedures while there is no app container.
class FeatureTaskActions : public TaskActions
{
public:
    QCoro::Task<QString> confirmDeadline(QString taskId, QString messageId, bool reportDone) override;
    QCoro::Task<QString> requestExtension(QString taskId, QDateTime newDue, QString reason, QString messageId) override;
    QCoro::Task<QString> decideExtension(QString taskId, bool approve, QString messageId) override;

private:
    BackendTaskActions m_backend;
};

// Sends `mark_task_read` for the task without waiting; a failure is logged and ignored.
void sendMarkTaskRead(const QString &taskId);

} // namespace kv
