#pragma once

#include "feature/task_actions.h"
#include "state/provider.h"
#include "utils/result.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace kv::tasks {

// The one object through which the client changes an existing task and its rows: the task's status,
// owners, assignees, due and deletion; subtasks (add, edit, delete, status, claim); attachments; comments;
// and the deadline procedures. Around its writes it records the activity log, keeps the parent's status in
// step with its subtasks (reopening it; closing is left to an owner), makes a subtask's assignee a member,
// invalidates the detail lists and refreshes the task list.
//
// Table operations end with the backend's error when one of their own writes or reads fails (the steps
// after it do not run); a failed activity row never fails them. Procedure operations return the backend's
// code, "error" for a failed call or an answer without a text code; they never fail.
//
// Every operation works on copies of its inputs and the provider handle, so an answer arriving after the
// container is gone is dropped harmlessly.
class TaskActions final : public kv::TaskActions
{
public:
    explicit TaskActions(Ref ref);

    QCoro::Task<Result<void>> changeStatus(QString taskId, QString status);
    QCoro::Task<Result<void>> updateOwners(QString taskId, QStringList ownerIds, std::optional<QString> detail);
    QCoro::Task<Result<void>> updateAssignees(QString taskId, QStringList assigneeIds, std::optional<QString> detail);
    QCoro::Task<Result<void>> updateDueDate(QString taskId, std::optional<QDateTime> due, QString detail);
    QCoro::Task<Result<void>> deleteTask(QString taskId);

    QCoro::Task<Result<void>> addChecklistItem(QString taskId, QString title, std::optional<QString> description,
                                               std::optional<QString> assigneeId, std::optional<QDateTime> due);
    QCoro::Task<Result<void>> updateChecklistItem(QString taskId, QString subtaskId, QString title,
                                                  std::optional<QString> description, std::optional<QString> assigneeId,
                                                  std::optional<QDateTime> due);
    QCoro::Task<Result<void>> deleteChecklistItem(QString taskId, QString subtaskId, QString title);
    // A second call for a subtask whose change is still running is dropped (ends at once, writing nothing).
    QCoro::Task<Result<void>> changeChecklistStatus(QString taskId, QString subtaskId, QString status);
    // Takes the subtask only while it has no assignee; when someone was first, only reloads the subtasks.
    QCoro::Task<Result<void>> claimChecklistItem(QString taskId, QString subtaskId, QString title);

    QCoro::Task<Result<void>> addAttachment(QString taskId, QString userId, QString fileName, qint64 fileSize,
                                            std::optional<QString> mimeType, QString url);
    QCoro::Task<Result<void>> deleteAttachment(QString taskId, QString attachmentId);
    QCoro::Task<Result<void>> addComment(QString taskId, QString userId, QString content,
                                         std::optional<QString> attachments, std::optional<QString> parentId);

    // The deadline procedures; an empty message id is sent as null.
    QCoro::Task<QString> requestExtension(QString taskId, QDateTime newDue, QString reason,
                                          QString messageId = {}) override;
    QCoro::Task<QString> confirmDeadline(QString taskId, QString messageId = {}, bool reportDone = false) override;
    QCoro::Task<QString> decideExtension(QString taskId, bool approve, QString messageId = {}) override;
    QCoro::Task<QString> cancelExtension(QString taskId);
    QCoro::Task<QString> remindMember(QString taskId, QString memberId);

    // Show the signed-in user a notification about another member's comment or attachment on a task they
    // belong to: "[<task>] <actor> bình luận" with the comment cut to 80 code points ("📷 Ảnh" when empty),
    // "[<task>] <actor> đính kèm file" with the file name. Nothing for the user's own action; failures end
    // them silently. addComment and addAttachment start them for the acting user.
    QCoro::Task<> notifyTaskMembers(QString taskId, QString actorId, QString content);
    QCoro::Task<> notifyAttachmentAdded(QString taskId, QString actorId, QString fileName);

private:
    static QCoro::Task<> notifyMembers(Ref ref, QString actorId, QString taskId,
                                       std::function<std::pair<QString, QString>(QString, QString)> texts);
    Ref m_ref;
    std::shared_ptr<QSet<QString>> m_running = std::make_shared<QSet<QString>>();
};

} // namespace kv::tasks

namespace kv {
// The task actions, made on first read and kept while the app runs.
extern const Provider<tasks::TaskActions> taskActionsProvider;
} // namespace kv
