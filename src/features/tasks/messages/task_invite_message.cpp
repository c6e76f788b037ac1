/*
 * Tells members that a task was assigned to them or that they were added to it. Each receiver is
 * first tried through a server procedure; if that gives no usable answer, the text and metadata
 * are built here and sent as a direct message. That direct path opens the private conversation and
 * then inserts the message into it, and other task notices can use it too.
 */
#include "features/tasks/messages/task_invite_message.h"

#include "features/tasks/actions/task_activity.h"
#include "supabase/supabase_client.h"
#include "utils/log.h"
#include "utils/text/task_description.h"

namespace kv {

namespace {

using namespace Qt::Literals::StringLiterals;
using taskmessages::kCallTimeoutMs;

const QString kInviteLog = u"[tasks] "_s;

// An absent or unrecognised priority gives an empty label, which makes the message text leave out
// that part. The metadata still carries the raw value.
QString priorityLabel(const std::optional<QString> &priority)
{
    if (!priority)
        return {};
    if (*priority == u"low")
        return u"Thấp"_s;
    if (*priority == u"medium")
        return u"Trung bình"_s;
    if (*priority == u"high")
        return u"Cao"_s;
    return {};
}

QString dueLabel(const std::optional<QDateTime> &due)
{
    // The text shows the reader's clock without a year, while the metadata stores the due through
    // taskwrites::utcText.
    return due ? due->toLocalTime().toString(u"HH:mm dd/MM"_s) : QString();
}

// The signed-in user as the client's own session holds it.
QString sessionUserId()
{
    // Client, auth and session may each be absent; all three cases give an empty id, which callers
    // take as not signed in.
    supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client || !client->auth())
        return {};
    const auto session = client->auth()->currentSession();
    return session ? session->user.value(u"id"_s).toString() : QString();
}

} // namespace

QString buildTaskInviteMessage(bool added, const std::optional<QDateTime> &due, const std::optional<QString> &priority,
                               const QString &title)
{
    QString text = (added ? u"📋 Bạn đã được thêm vào nhiệm vụ: \""_s : u"📋 Bạn được giao nhiệm vụ mới: \""_s) + title
                   + u"\""_s;
    if (const QString label = priorityLabel(priority); !label.isEmpty())
        text += u" · Ưu tiên "_s + label;
    if (due)
        text += u" · Hạn "_s + dueLabel(due);
    return text;
}

QJsonObject buildTaskInviteMetadata(bool added, const QString &receiverId, const std::optional<QString> &code,
                                    const std::optional<QString> &description, const std::optional<QDateTime> &due,
                                    const std::optional<QString> &priority, const QString &taskId, const QString &title)
{
    // A missing priority is written as an explicit null, whereas due date, code, preview and the
    // added flag are left out entirely when they do not apply.
    QJsonObject meta{{u"kind"_s, u"task_invite"_s}, {u"v"_s, 2}, {u"task_id"_s, taskId}, {u"task_title"_s, title},
                     {u"priority"_s, priority ? QJsonValue(*priority) : QJsonValue()},
                     {u"assignee_id"_s, receiverId}, {u"status"_s, u"pending"_s}};
    if (due)
        meta.insert(u"due_date"_s, taskwrites::utcText(*due));
    if (code && !code->trimmed().isEmpty())
        meta.insert(u"code"_s, code->trimmed());
    const QString preview = taskDescriptionPreview(description);
    if (!preview.isEmpty()) {
        bool cut = false;
        // The ellipsis comes on top of the 120 limit and only when something was cut, so a shorter
        // preview is stored unchanged.
        const QString head = taskwrites::leftCodePoints(preview, 120, &cut);
        meta.insert(u"desc_preview"_s, cut ? head + u"…"_s : head);
    }
    if (added)
        meta.insert(u"added"_s, true);
    return meta;
}

namespace taskmessages {

// Two calls in a fixed order: the message row needs the group id that the first one returns. True
// means the insert succeeded; every failure gives false, and failed calls are also logged.
QCoro::Task<bool> sendDirect(QString senderId, QString receiverId, QString content, QJsonObject metadata)
{
    std::optional<supabase::PostgrestQuery> dm =
        taskwrites::procedure(u"create_dm_group"_s, {{u"target_user_id"_s, receiverId}});
    if (!dm)
        co_return false;
    const Result<supabase::PostgrestResponse> group = co_await taskwrites::run(*dm, kCallTimeoutMs);
    // A successful call is not enough: the answer must be a plain string, since it is used as the
    // group id below.
    if (!group.ok() || !group.value().data.isString()) {
        logLine(kInviteLog, u"không mở được trò chuyện riêng: "_s + (group.ok() ? u"câu trả lời không phải mã nhóm"_s
                                                                          : group.error().toString()));
        co_return false;
    }
    std::optional<supabase::PostgrestQuery> insert = taskwrites::table(u"messages"_s);
    if (!insert)
        co_return false;
    insert->insert(QJsonObject{{u"group_id"_s, group.value().data.toString()}, {u"sender_id"_s, senderId},
                               {u"content"_s, content}, {u"content_type"_s, u"text"_s}, {u"metadata"_s, metadata}});
    const Result<supabase::PostgrestResponse> sent = co_await taskwrites::run(*insert, kCallTimeoutMs);
    if (!sent.ok())
        logLine(kInviteLog, u"gửi tin nhắn nhiệm vụ lỗi: "_s + sent.error().toString());
    co_return sent.ok();
}

} // namespace taskmessages

// Returns how many receivers were reached, either by the procedure or by the direct message.
// Receivers are handled one at a time, so a slow call delays those after it.
QCoro::Task<int> sendTaskInviteMessages(std::optional<QDateTime> due, std::optional<QString> priority,
                                        QStringList memberIds, QString taskId, QString title, TaskInviteOptions options)
{
    const QString sender = sessionUserId();
    if (sender.isEmpty())
        co_return 0;
    QStringList receivers;
    // The sender gets no invite to their own task, and a repeated id counts once: sender A with A,
    // B, B, C leaves B, C.
    for (const QString &id : memberIds)
        if (id != sender && !receivers.contains(id))
            receivers << id;
    if (receivers.isEmpty())
        co_return 0;
    const QString text = buildTaskInviteMessage(options.added, due, priority, title);
    int reached = 0;
    for (const QString &receiver : receivers) {
        QJsonObject params{{u"p_task_id"_s, taskId}, {u"p_member_id"_s, receiver}};
        // Sent only when true, so a plain assignment calls the procedure with just the two ids.
        if (options.added)
            params.insert(u"p_added"_s, true);
        std::optional<supabase::PostgrestQuery> call = taskwrites::procedure(u"send_task_invite"_s, params);
        if (!call)
            co_return reached;
        const Result<supabase::PostgrestResponse> r = co_await taskwrites::run(*call, kCallTimeoutMs);
        const QJsonValue code = r.ok() && r.value().data.isObject() ? r.value().data.toObject().value(u"code"_s) : QJsonValue();
        // A string code means the procedure itself answered. Any code but "ok" leaves the receiver
        // uncounted and skips the direct message, because the fallback is only for calls that
        // failed or answered in another shape.
        if (code.isString()) {
            if (code.toString() == u"ok")
                ++reached;
            continue;
        }
        const QJsonObject meta =
            buildTaskInviteMetadata(options.added, receiver, options.code, options.description, due, priority, taskId, title);
        // With three receivers, one answered "ok", one given another code and one whose call
        // failed but whose direct message went through, the result is 2.
        if (co_await taskmessages::sendDirect(sender, receiver, text, meta))
            ++reached;
    }
    co_return reached;
}

} // namespace kv
