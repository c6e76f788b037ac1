/*
 * Turns a claimed subtask into direct messages from the claimer to the people responsible for the
 * parent task. It reads the task's row, gathers the receivers, builds one text and one metadata
 * object, and hands them to taskmessages::sendDirect for each receiver.
 */
#include "features/tasks/messages/subtask_claim_notice.h"

#include "features/tasks/actions/task_activity.h"
#include "features/tasks/messages/task_invite_message.h"
#include "models/json_fields.h"

namespace kv {

using namespace Qt::Literals::StringLiterals;

QString subtaskClaimedText(const QString &subtaskTitle, const QString &taskTitle)
{
    return u"🙋 Đã nhận làm việc con: \""_s + subtaskTitle + u"\" (nhiệm vụ \""_s + taskTitle + u"\")"_s;
}

QJsonObject subtaskClaimedMetadata(const QString &taskId, const QString &taskTitle, const QString &subtaskTitle)
{
    return {{u"kind"_s, u"subtask_claimed"_s}, {u"v"_s, 1}, {u"task_id"_s, taskId},
            {u"task_title"_s, taskTitle}, {u"subtask_title"_s, subtaskTitle}};
}

// The strings are taken by value because the coroutine still needs them after it suspends.
QCoro::Task<> notifySubtaskClaimed(QString taskId, QString subtaskTitle, QString claimerId)
{
    std::optional<supabase::PostgrestQuery> q = taskwrites::table(u"tasks"_s);
    if (!q)
        co_return;
    q->select(u"title, created_by, assigned_by, assigned_by_ids"_s).eq(u"id"_s, taskId).maybeSingle();
    const Result<supabase::PostgrestResponse> r = co_await taskwrites::run(*q);
    // Without a row object there is neither a title nor a receiver, so the notice ends silently.
    if (!r.ok() || !r.value().data.isObject())
        co_return;
    const QJsonObject row = r.value().data.toObject();
    const QString taskTitle = json::text(row.value(u"title"_s), u"Nhiệm vụ"_s).trimmed();
    QStringList receivers;
    // The same person can be in several owner columns; the check keeps one message each, in order
    // of first appearance.
    auto add = [&receivers](const QString &id) {
        if (!id.isEmpty() && !receivers.contains(id))
            receivers << id;
    };
    add(json::text(row.value(u"created_by"_s)));
    add(json::text(row.value(u"assigned_by"_s)));
    for (const QString &id : json::textElements(row.value(u"assigned_by_ids"_s)))
        add(id);
    // Runs after all three columns are gathered, so the claimer is dropped whichever one named
    // them.
    receivers.removeAll(claimerId);
    if (receivers.isEmpty())
        co_return;
    const QString text = subtaskClaimedText(subtaskTitle, taskTitle);
    const QJsonObject meta = subtaskClaimedMetadata(taskId, taskTitle, subtaskTitle);
    // Sends run one after another, and the result is ignored so that one failure does not stop the
    // rest.
    for (const QString &receiver : receivers)
        co_await taskmessages::sendDirect(claimerId, receiver, text, meta);
}

} // namespace kv
