/*
 * Builds the activity rows and notification texts as plain values and carries the queries of the
 * task actions to the backend. The specific row builders all end in activityRow, and
 * insertActivity sends the finished row. A query starts in table or procedure, which give none
 * while there is no client, so callers must check before filling it in and passing it to run.
 * Failures travel as results up to insertActivity, which logs them and stops them there, so that a
 * lost log row cannot fail the action it describes.
 */
#include "features/tasks/actions/task_activity.h"

#include "features/tasks/models/task.h"
#include "supabase/supabase_client.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QUrl>

namespace kv::taskwrites {

namespace {
using namespace Qt::Literals::StringLiterals;
const QString kActivityLog = u"[tasks] "_s;
} // namespace

QJsonObject activityRow(const QString &taskId, const QString &userId, const QString &action, const QString &detail,
                        const std::optional<QJsonObject> &metadata)
{
    QJsonObject row{{u"task_id"_s, taskId}, {u"user_id"_s, userId}, {u"action"_s, action}, {u"detail"_s, detail}};
    if (metadata)
        row.insert(u"metadata"_s, *metadata);
    return row;
}

QJsonObject statusChangeRow(const QString &taskId, const QString &userId, const std::optional<QString> &from,
                            const QString &to, bool cascaded)
{
    const QString detail = from ? TaskStatus::label(*from) + u" → "_s + TaskStatus::label(to) : TaskStatus::label(to);
    // The old status is written as an explicit null when unknown, so "from" is present in every
    // status_change row, whereas "cascaded" appears only when true.
    QJsonObject meta{{u"from"_s, from ? QJsonValue(*from) : QJsonValue()}, {u"to"_s, to}};
    if (cascaded)
        meta.insert(u"cascaded"_s, true);
    return activityRow(taskId, userId, u"status_change"_s, detail, meta);
}

QJsonObject subtaskStatusRow(const QString &taskId, const QString &userId, const QString &title, const QString &from,
                             const QString &to, const std::optional<QString> &assigneeId)
{
    const QString change = TaskStatus::label(from) + u" → "_s + TaskStatus::label(to);
    QJsonObject meta{{u"title"_s, title}, {u"from"_s, from}, {u"to"_s, to}};
    if (assigneeId)
        meta.insert(u"assignee_id"_s, *assigneeId);
    return activityRow(taskId, userId, u"subtask_status_change"_s, title.isEmpty() ? change : title + u": "_s + change,
                       meta);
}

QJsonObject awaitConfirmRow(const QString &taskId, const QString &userId)
{
    return activityRow(taskId, userId, u"await_confirm"_s,
                       u"Tất cả việc con đã xong — chờ người tạo xác nhận hoàn thành"_s,
                       QJsonObject{{u"await_confirm"_s, true}});
}

// The marker may stand anywhere in the url, and everything after it is the path: a url ending in
// "chat-files/a%20b.png" gives "a b.png".
std::optional<QString> storagePathFromUrl(const QString &url)
{
    static const QString marker = u"/storage/v1/object/public/chat-files/"_s;
    const qsizetype at = url.indexOf(marker);
    if (at < 0)
        return std::nullopt;
    return QUrl::fromPercentEncoding(url.mid(at + marker.size()).toUtf8());
}

QString leftCodePoints(const QString &text, qsizetype n, bool *cut)
{
    qsizetype units = 0;
    qsizetype points = 0;
    while (units < text.size() && points < n) {
        // A full surrogate pair advances two units but counts as one point; a lone surrogate
        // counts as one unit. For "a😀b" with n = 2, units goes 1, then 3, so the result is "a😀"
        // and cut is true because the text has 4 units.
        units += (text.at(units).isHighSurrogate() && units + 1 < text.size() && text.at(units + 1).isLowSurrogate()) ? 2 : 1;
        ++points;
    }
    if (cut)
        *cut = units < text.size();
    return text.left(units);
}

QString commentNotificationBody(const QString &content)
{
    if (content.isEmpty())
        return u"📷 Ảnh"_s;
    bool cut = false;
    const QString head = leftCodePoints(content, 80, &cut);
    return cut ? head + u"…"_s : head;
}

// An answer that is no object leaves code null, so it falls into the same "error" branch as a
// missing or non-text code.
QString rpcCode(const QJsonValue &answer)
{
    const QJsonValue code = answer.isObject() ? answer.toObject().value(u"code"_s) : QJsonValue();
    return code.isString() ? code.toString() : u"error"_s;
}

// Converting first makes the text end in "Z" whatever zone the input has: 10:00 at +07:00 becomes
// 03:00:00.000Z.
QString utcText(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QString nowText()
{
    return utcText(clock().now());
}

std::optional<supabase::PostgrestQuery> table(const QString &name)
{
    supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client)
        return std::nullopt;
    return client->from(name);
}

std::optional<supabase::PostgrestQuery> procedure(const QString &name, const QJsonObject &params)
{
    supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client)
        return std::nullopt;
    return client->rpc(name, params);
}

namespace {
using Answer = Result<supabase::PostgrestResponse>;

// Takes the query by value and shares the pending result, because it may still be running when run
// has already returned on a timeout.
QCoro::Task<> deliver(supabase::PostgrestQuery query, std::shared_ptr<PendingResult<Answer>> pending)
{
    Answer r = co_await query.execute();
    pending->set(std::move(r));
}
} // namespace

QCoro::Task<Answer> run(supabase::PostgrestQuery query, qint64 timeoutMs)
{
    if (timeoutMs <= 0)
        co_return co_await query.execute();
    auto pending = std::make_shared<PendingResult<Answer>>();
    const Clock::TimerId timer = clock().schedule(timeoutMs, [pending] { pending->set(Error::timeout()); });
    // Not awaited: the call runs on its own while run waits for whichever sets the pending result
    // first, the answer or the timer.
    deliver(std::move(query), pending);
    Answer r = co_await pending->wait();
    clock().cancel(timer);
    co_return r;
}

QCoro::Task<> insertActivity(QJsonObject row)
{
    std::optional<supabase::PostgrestQuery> q = table(u"task_activity_log"_s);
    if (!q)
        co_return;
    q->insert(row);
    const Answer r = co_await run(*q);
    if (!r.ok())
        logLine(kActivityLog, u"ghi nhật ký hoạt động lỗi (bỏ qua): "_s + r.error().toString());
}

} // namespace kv::taskwrites
