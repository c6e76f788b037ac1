#pragma once

#include "features/tasks/models/task.h"
#include "features/tasks/models/task_detail_records.h"
#include "state/provider.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace kv {

namespace supabase {
class RealtimeChannel;
struct PostgresChangePayload;
enum class ChannelStatus;
} // namespace supabase

using ChecklistValue = AsyncValue<QList<TaskChecklistItem>>;
using AttachmentsValue = AsyncValue<QList<TaskAttachment>>;
using ActivityValue = AsyncValue<QList<TaskActivityLog>>;

// The task with this id in the signed-in user's task list; none while no list is loaded or when no task
// matches. Follows the list. Kept while the app runs.
extern const ProviderFamily<std::optional<Task>, QString> taskByIdProvider;
// A task's subtasks by `sort_order`, each with its assignee's profile (one profile query for all, none when
// no subtask has an assignee).
extern const ProviderFamily<ChecklistValue, QString> taskChecklistProvider;
// A task's attachments, oldest first.
extern const ProviderFamily<AttachmentsValue, QString> taskAttachmentsProvider;
// A task's activity log with each author's profile, newest first.
extern const ProviderFamily<ActivityValue, QString> taskActivityProvider;
// The three lists live while a screen watches them and load again when invalidated (by the detail channel
// below or by the task actions). Nothing keeps a list current once its screen is gone, so it is dropped
// then and read afresh by the next screen that shows the task. A row that cannot be read is logged and
// left out.

// The detail screen's channel "task_detail:<id>": changes of the task's subtasks, attachments and activity
// invalidate the matching list. An insert or update counts when its `task_id` is the task's; a delete when
// its id is in the list already loaded (nothing happens while none is). After the channel dropped, its next
// successful subscription invalidates the three lists once, so changes missed meanwhile appear.
class TaskDetailChannel : public QObject
{
    Q_OBJECT

public:
    TaskDetailChannel(Ref ref, QString taskId);
    ~TaskDetailChannel() override;

    void onChange(const QString &table, const supabase::PostgresChangePayload &event);
    void onStatus(supabase::ChannelStatus status);

private:
    void invalidateTable(const QString &table);
    bool loadedListHas(const QString &table, const QString &id) const;

    Ref m_ref;
    QString m_taskId;
    QPointer<supabase::RealtimeChannel> m_channel;
    bool m_subscribedOnce = false;
    bool m_dropped = false;
};

// Disposed when no screen watches it; disposing removes the channel.
extern const ProviderFamily<TaskDetailChannel, QString> taskDetailRealtimeProvider;

} // namespace kv
