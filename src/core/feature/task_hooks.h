#pragma once

#include "state/provider.h"

#include <QString>
#include <QStringList>

namespace kv {

// What other features ask of the tasks feature: its task list's local read mark, the backend's read mark
// of a task, and the task the wide tasks branch shows in its detail panel. The tasks feature installs
// its own implementation; until then PendingTaskHooks stands in.
class TaskHooks
{
public:
    virtual ~TaskHooks() = default;
    // The loaded task list shows no unread comments for the task; nothing is written.
    virtual void markReadLocal(Ref &ref, const QString &taskId) = 0;
    // Sends the procedure `mark_task_read` for the task without waiting for its answer; a failure is ignored.
    virtual void sendTaskRead(const QString &taskId) = 0;
    // The task shown by the tasks branch's detail panel (wide windows) from now on.
    virtual void selectTask(Ref &ref, const QString &taskId) = 0;
};

// Stands in while no task list exists: it notes the local marks and selections (so that tests can see
// them) and sends the procedure to the backend.
class PendingTaskHooks : public TaskHooks
{
public:
    void markReadLocal(Ref &ref, const QString &taskId) override;
    void sendTaskRead(const QString &taskId) override;
    void selectTask(Ref &ref, const QString &taskId) override;

    QStringList markedReadLocal;
    QStringList sentTaskReads;
    QStringList selectedTasks;
};

// The hooks in force: those installed, else the process's PendingTaskHooks.
TaskHooks &taskHooks();
// Installs hooks (not owned); null goes back to the stand-in.
void setTaskHooks(TaskHooks *hooks);
// The process's stand-in, for tests that read what it noted.
PendingTaskHooks &pendingTaskHooks();

} // namespace kv
