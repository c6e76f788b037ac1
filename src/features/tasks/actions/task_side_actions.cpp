// Attachments, comments, the deadline procedures and the members' notifications of the task actions.
#include "features/tasks/actions/task_actions.h"

#include "features/tasks/actions/task_action_steps.h"
#include "features/tasks/actions/task_activity.h"
#include "models/json_fields.h"
#include "providers/current_user.h"
#include "services/push/push_service.h"
#include "supabase/supabase_client.h"
#include "utils/log.h"

#include <QJsonArray>

namespace kv::tasks {

namespace {
using namespace Qt::Literals::StringLiterals;
using namespace kv::taskwrites;
using supabase::PostgrestQuery;
using supabase::PostgrestResponse;

const QString kSideActionsLog = u"[tasks] "_s;

// deleteAttachment starts this without awaiting it, so a failure can only be logged; the
// attachment's row is already deleted by then.
QCoro::Task<> removeStoredObject(QString path)
{
    supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client)
        co_return;
    const QString bucket = u"chat-files"_s;
    const QStringList paths{path};
    const Result<QJsonArray> r = co_await client->storage().remove(bucket, paths);
    if (!r.ok())
        logLine(kSideActionsLog, u"xoá tệp đính kèm trên kho lỗi (bỏ qua): "_s + r.error().toString());
}

// Folds every failure into the code "error": no client, a failed call, or an answer rpcCode finds
// no text code in. Only the failed call is logged, with the procedure's name.
QCoro::Task<QString> callProcedure(QString name, QJsonObject params)
{
    std::optional<PostgrestQuery> q = procedure(name, params);
    if (!q)
        co_return u"error"_s;
    const Result<PostgrestResponse> r = co_await run(*q);
    if (!r.ok()) {
        logLine(kSideActionsLog, name + u" lỗi: "_s + r.error().toString());
        co_return u"error"_s;
    }
    co_return rpcCode(r.value().data);
}

// Awaits the list refresh and reloads the activity; the code is returned whatever happens.
QCoro::Task<> refreshAfterDeadline(Ref ref, QString taskId)
{
    co_await refreshList(ref);
    invalidate(ref, taskId, int(Detail::Activity));
}

// An empty id becomes JSON null, so the procedure receives no message instead of an empty text.
QJsonValue messageIdOrNull(const QString &messageId)
{
    return messageId.isEmpty() ? QJsonValue() : QJsonValue(messageId);
}

using Texts = std::function<std::pair<QString, QString>(QString, QString)>;

// The content is captured by copy because notifyMembers calls the function only after its own
// reads, when the caller's string may be gone. Title "A" and actor "B" give "[A] B bình luận".
Texts commentTexts(const QString &content)
{
    return [content](const QString &title, const QString &actor) {
        return std::pair{u"["_s + title + u"] "_s + actor + u" bình luận"_s, commentNotificationBody(content)};
    };
}

Texts attachmentTexts(const QString &fileName)
{
    return [fileName](const QString &title, const QString &actor) {
        return std::pair{u"["_s + title + u"] "_s + actor + u" đính kèm file"_s, fileName};
    };
}

} // namespace

QCoro::Task<Result<void>> TaskActions::addAttachment(QString taskId, QString userId, QString fileName, qint64 fileSize,
                                                     std::optional<QString> mimeType, QString url)
{
    Ref ref = m_ref;
    std::optional<PostgrestQuery> q = table(u"task_attachments"_s);
    if (!q)
        co_return noClient();
    // The size goes out as a JSON number through double, which is exact for whole numbers up to
    // 2^53.
    q->insert(QJsonObject{{u"task_id"_s, taskId}, {u"user_id"_s, userId}, {u"file_name"_s, fileName},
                          {u"file_size"_s, double(fileSize)}, {u"mime_type"_s, mimeType ? QJsonValue(*mimeType) : QJsonValue()},
                          {u"url"_s, url}});
    const Result<void> w = outcome(co_await run(*q));
    if (!w.ok())
        co_return w;
    invalidate(ref, taskId, int(Detail::Attachments));
    // Started without awaiting, so the caller gets its result without waiting for the
    // notification's reads, and their failure cannot turn the stored attachment into an error.
    notifyMembers(ref, userId, taskId, attachmentTexts(fileName));
    co_return Result<void>();
}

QCoro::Task<Result<void>> TaskActions::deleteAttachment(QString taskId, QString attachmentId)
{
    Ref ref = m_ref;
    std::optional<PostgrestQuery> q = table(u"task_attachments"_s);
    if (!q)
        co_return noClient();
    // The url has to be read before the row is deleted, since it is the only link from the
    // attachment to its stored file. A failed read therefore ends the call with nothing deleted.
    q->select(u"url"_s).eq(u"id"_s, attachmentId).maybeSingle();
    const Result<PostgrestResponse> read = co_await run(*q);
    if (!read.ok())
        co_return read.error();
    std::optional<PostgrestQuery> d = table(u"task_attachments"_s);
    if (!d)
        co_return noClient();
    d->remove().eq(u"id"_s, attachmentId);
    const Result<void> w = outcome(co_await run(*d));
    if (!w.ok())
        co_return w;
    invalidate(ref, taskId, int(Detail::Attachments));
    // If the row was already missing, the data is not an object, toObject gives an empty one and
    // the url is empty, so no file is removed.
    const QString url = json::text(read.value().data.toObject().value(u"url"_s));
    if (!url.isEmpty())
        if (const std::optional<QString> path = storagePathFromUrl(url))
            removeStoredObject(*path);
    co_return Result<void>();
}

QCoro::Task<Result<void>> TaskActions::addComment(QString taskId, QString userId, QString content,
                                                  std::optional<QString> attachments, std::optional<QString> parentId)
{
    Ref ref = m_ref;
    std::optional<PostgrestQuery> q = table(u"task_comments"_s);
    if (!q)
        co_return noClient();
    QJsonObject row{{u"task_id"_s, taskId}, {u"user_id"_s, userId}, {u"content"_s, content}};
    // An empty text is treated like none, and the column is left out of the insert.
    if (attachments && !attachments->isEmpty())
        row.insert(u"image_url"_s, *attachments);
    if (parentId)
        row.insert(u"parent_id"_s, *parentId);
    q->insert(row);
    const Result<void> w = outcome(co_await run(*q));
    if (!w.ok())
        co_return w;
    // Runs on after this call returns; the comment is stored by now, whatever becomes of the
    // notification.
    notifyMembers(ref, userId, taskId, commentTexts(content));
    co_return Result<void>();
}

QCoro::Task<QString> TaskActions::requestExtension(QString taskId, QDateTime newDue, QString reason, QString messageId)
{
    Ref ref = m_ref;
    const QString name = u"request_task_extension"_s;
    const QJsonObject params{{u"p_task_id"_s, taskId}, {u"p_new_due"_s, utcText(newDue)},
                                                 {u"p_reason"_s, reason}, {u"p_message_id"_s, messageIdOrNull(messageId)}};
    const QString code = co_await callProcedure(name, params);
    // "already_pending" also refreshes, because a request then exists on the server that the local
    // list may not show yet. Any other code leaves the lists as they are and is simply returned.
    if (code == u"ok" || code == u"already_pending")
        co_await refreshAfterDeadline(ref, taskId);
    co_return code;
}

QCoro::Task<QString> TaskActions::confirmDeadline(QString taskId, QString messageId, bool reportDone)
{
    Ref ref = m_ref;
    const QString name = u"confirm_task_deadline"_s;
    const QJsonObject params{{u"p_task_id"_s, taskId}, {u"p_message_id"_s, messageIdOrNull(messageId)},
                                                 {u"p_report_done"_s, reportDone}};
    const QString code = co_await callProcedure(name, params);
    // Only "ok" triggers the refresh; the caller still gets every other code to act on.
    if (code == u"ok")
        co_await refreshAfterDeadline(ref, taskId);
    co_return code;
}

QCoro::Task<QString> TaskActions::decideExtension(QString taskId, bool approve, QString messageId)
{
    Ref ref = m_ref;
    const QString name = u"decide_task_extension"_s;
    const QJsonObject params{{u"p_task_id"_s, taskId}, {u"p_approve"_s, approve},
                                                 {u"p_message_id"_s, messageIdOrNull(messageId)}};
    const QString code = co_await callProcedure(name, params);
    if (code == u"ok")
        co_await refreshAfterDeadline(ref, taskId);
    // Returned after the refresh has finished, so on "ok" the caller continues with the list
    // already reloaded.
    co_return code;
}

QCoro::Task<QString> TaskActions::cancelExtension(QString taskId)
{
    Ref ref = m_ref;
    const QString name = u"cancel_task_extension"_s;
    const QJsonObject params{{u"p_task_id"_s, taskId}};
    const QString code = co_await callProcedure(name, params);
    if (code == u"ok")
        co_await refreshAfterDeadline(ref, taskId);
    co_return code;
}

// Refreshes nothing and ignores the provider handle: the code is passed straight back, whatever it
// is.
QCoro::Task<QString> TaskActions::remindMember(QString taskId, QString memberId)
{
    const QString name = u"remind_task_member"_s;
    const QJsonObject params{{u"p_task_id"_s, taskId}, {u"p_member_id"_s, memberId}};
    co_return co_await callProcedure(name, params);
}

// Hands over the task of notifyMembers directly; the handle is copied into that coroutine, so it
// does not depend on this object staying alive.
QCoro::Task<> TaskActions::notifyTaskMembers(QString taskId, QString actorId, QString content)
{
    return notifyMembers(m_ref, actorId, taskId, commentTexts(content));
}

QCoro::Task<> TaskActions::notifyAttachmentAdded(QString taskId, QString actorId, QString fileName)
{
    return notifyMembers(m_ref, actorId, taskId, attachmentTexts(fileName));
}

// Checks the cheap condition first, then reads the task to confirm membership, and only then the
// actor's profile, so a user outside the task costs one read. The texts function receives the task
// title and the actor's name, in that order, and returns the notification's title and body. It is
// static and works on copies, as callers may not wait for it.
QCoro::Task<> TaskActions::notifyMembers(Ref ref, QString actorId, QString taskId,
                                         std::function<std::pair<QString, QString>(QString, QString)> texts)
{
    const std::optional<QString> me = signedIn(ref);
    if (!me || *me == actorId)
        co_return;
    std::optional<PostgrestQuery> q = table(u"tasks"_s);
    if (!q)
        co_return;
    q->select(u"title, created_by, assigned_to, assigned_to_ids, assigned_by"_s).eq(u"id"_s, taskId).maybeSingle();
    const Result<PostgrestResponse> task = co_await run(*q);
    if (!task.ok() || !task.value().data.isObject())
        co_return;
    const QJsonObject row = task.value().data.toObject();
    QStringList members = json::textElements(row.value(u"assigned_to_ids"_s));
    // Adds the creator, the single assignee and the single owner to the assignee list. Ids may
    // appear twice, which does no harm because the list is only searched. Owners beyond the first,
    // held in assigned_by_ids, are not read here.
    for (const char *key : {"created_by", "assigned_to", "assigned_by"})
        if (const auto id = json::optText(row.value(QLatin1String(key))))
            members << *id;
    if (!members.contains(*me))
        co_return;
    std::optional<PostgrestQuery> p = table(u"profiles"_s);
    if (!p)
        co_return;
    p->select(u"display_name"_s).eq(u"id"_s, actorId).maybeSingle();
    const Result<PostgrestResponse> actor = co_await run(*p);
    // A failed read ends the notification, but a profile that is merely missing does not: its data
    // turns into an empty object and the fallback name is used.
    if (!actor.ok())
        co_return;
    const QString name = json::text(actor.value().data.toObject().value(u"display_name"_s), u"Ai đó"_s);
    const auto [title, body] = texts(json::text(row.value(u"title"_s), u"Nhiệm vụ"_s), name);
    // Awaited only to log a failure; the task id goes along with the texts so the notification
    // stays tied to its task.
    const Result<void> shown = co_await PushService::showTaskNotification(title, body, taskId);
    if (!shown.ok())
        logLine(kSideActionsLog, u"thông báo nhiệm vụ lỗi (bỏ qua): "_s + shown.error().toString());
}

} // namespace kv::tasks

namespace kv {

// KeepAlive makes readers share one object, and the guard against double status changes relies on
// that: its set of running subtasks belongs to the object, so a second instance would not see the
// first one's calls.
const Provider<tasks::TaskActions> taskActionsProvider{
    QStringLiteral("taskActionsProvider"), [](Ref &ref) { return std::make_shared<tasks::TaskActions>(ref); },
    ProviderLifetime::KeepAlive};

} // namespace kv
