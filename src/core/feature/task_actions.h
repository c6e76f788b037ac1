#pragma once

#include <QDateTime>
#include <QString>

#include "utils/text/task_description.h"

#include <QCoro/QCoroTask>

#include <optional>

class QObject;

namespace kv {

// The task writes that chat cards start. Each returns the backend's result code ("ok", "await_confirm",
// "already_pending", …), "error" when the call fails. The tasks feature installs its own actions (which
// also refresh its lists); until then BackendTaskActions calls the procedures alone.
class TaskActions
{
public:
    virtual ~TaskActions() = default;
    // "confirm_task_deadline" with p_task_id, p_message_id, p_report_done.
    virtual QCoro::Task<QString> confirmDeadline(QString taskId, QString messageId, bool reportDone) = 0;
    // "request_task_extension" with p_task_id, p_new_due (UTC ISO-8601), p_reason, p_message_id.
    virtual QCoro::Task<QString> requestExtension(QString taskId, QDateTime newDue, QString reason,
                                                  QString messageId) = 0;
    // "decide_task_extension" with p_task_id, p_approve, p_message_id.
    virtual QCoro::Task<QString> decideExtension(QString taskId, bool approve, QString messageId) = 0;
};

class BackendTaskActions : public TaskActions
{
public:
    QCoro::Task<QString> confirmDeadline(QString taskId, QString messageId, bool reportDone) override;
    QCoro::Task<QString> requestExtension(QString taskId, QDateTime newDue, QString reason,
                                          QString messageId) override;
    QCoro::Task<QString> decideExtension(QString taskId, bool approve, QString messageId) override;
};

// The actions in force: those installed, else the process's BackendTaskActions.
TaskActions &taskActions();
// Installs actions (not owned); null goes back to the backend ones.
void setTaskActions(TaskActions *actions);

// What the user submits in the extension request sheet.
struct ExtensionRequest
{
    QDateTime newDue;
    QString reason;
};

// The extension request sheet, owned by the task detail views. None is installed until they exist, and
// the cards' "Xin gia hạn" stays disabled meanwhile.
class ExtensionRequestSheet
{
public:
    virtual ~ExtensionRequestSheet() = default;
    // Opens the sheet over `context`'s window for the task's current due; none when closed unsent.
    virtual QCoro::Task<std::optional<ExtensionRequest>> show(QObject *context,
                                                               std::optional<QDateTime> currentDue) = 0;
};

ExtensionRequestSheet *extensionRequestSheet();
void setExtensionRequestSheet(ExtensionRequestSheet *sheet);

} // namespace kv
