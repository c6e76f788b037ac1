#include "feature/task_actions.h"

#include "feature/rpc_code.h"

#include <QJsonObject>
#include <QTimeZone>

namespace kv {

namespace {

const QString kTasksLog = QStringLiteral("[tasks] ");

TaskActions *&installedActions()
{
    static TaskActions *actions = nullptr;
    return actions;
}

ExtensionRequestSheet *&installedSheet()
{
    static ExtensionRequestSheet *sheet = nullptr;
    return sheet;
}

} // namespace

QCoro::Task<QString> BackendTaskActions::confirmDeadline(QString taskId, QString messageId, bool reportDone)
{
    QJsonObject p{{QStringLiteral("p_task_id"), taskId},
                  {QStringLiteral("p_message_id"), messageId},
                  {QStringLiteral("p_report_done"), reportDone}};
    QString procedure = QStringLiteral("confirm_task_deadline");
    QCoro::Task<QString> call = callForCode(procedure, p, kTasksLog);
    co_return co_await call;
}

QCoro::Task<QString> BackendTaskActions::requestExtension(QString taskId, QDateTime newDue, QString reason,
                                                          QString messageId)
{
    QJsonObject p{{QStringLiteral("p_task_id"), taskId},
                  {QStringLiteral("p_new_due"), newDue.toUTC().toString(Qt::ISODateWithMs)},
                  {QStringLiteral("p_reason"), reason},
                  {QStringLiteral("p_message_id"), messageId}};
    QString procedure = QStringLiteral("request_task_extension");
    QCoro::Task<QString> call = callForCode(procedure, p, kTasksLog);
    co_return co_await call;
}

QCoro::Task<QString> BackendTaskActions::decideExtension(QString taskId, bool approve, QString messageId)
{
    QJsonObject p{{QStringLiteral("p_task_id"), taskId},
                  {QStringLiteral("p_approve"), approve},
                  {QStringLiteral("p_message_id"), messageId}};
    QString procedure = QStringLiteral("decide_task_extension");
    QCoro::Task<QString> call = callForCode(procedure, p, kTasksLog);
    co_return co_await call;
}

TaskActions &taskActions()
{
    static BackendTaskActions backend;
    return installedActions() ? *installedActions() : backend;
}

void setTaskActions(TaskActions *actions)
{
    installedActions() = actions;
}

ExtensionRequestSheet *extensionRequestSheet()
{
    return installedSheet();
}

void setExtensionRequestSheet(ExtensionRequestSheet *sheet)
{
    installedSheet() = sheet;
}

} // namespace kv
