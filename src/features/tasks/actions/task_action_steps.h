#pragma once

// The steps the task actions share: who is signed in, the task list refresh and the detail invalidations,
// the parent status sync and the subtask assignee's membership.
#include "state/provider.h"
#include "supabase/postgrest.h"
#include "utils/result.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace kv::taskwrites {

// The signed-in user, or none.
std::optional<QString> signedIn(Ref &ref);
// The task's status in the list, or none when it is not there.
std::optional<QString> statusInList(Ref &ref, const QString &taskId);
// Awaits the task list's refresh (nothing while no task list exists).
QCoro::Task<> refreshList(Ref ref);
enum class Detail { Checklist = 1, Attachments = 2, Activity = 4 };
void invalidate(Ref &ref, const QString &taskId, int details);

// An answer with a failure as a Result<void>.
Result<void> outcome(const Result<supabase::PostgrestResponse> &r);
inline Error noClient()
{
    return Error::other(QStringLiteral("Chưa kết nối máy chủ"));
}

// Records a status change (nothing when unchanged or nobody is signed in); a failed row is dropped.
QCoro::Task<> logStatusChange(Ref ref, QString taskId, std::optional<QString> from, QString to, bool cascaded);
// Reopens the parent when not all subtasks are done; logs "await_confirm" when all are and a subtask was just
// completed.
QCoro::Task<Result<void>> syncParentStatus(Ref ref, QString taskId, bool cascaded, bool subtaskCompleted);
// Makes the user one of the task's assignees; the update holds only while the list is as read, and is tried
// again (at most three times) when someone changed it meanwhile.
QCoro::Task<Result<void>> ensureTaskAssignee(QString taskId, QString userId);

} // namespace kv::taskwrites
