/*
 * Loads the deadline acknowledgements of one task from the backend and answers questions about
 * them. The provider starts `loadAcks` and shows a loading value meanwhile; the functions after it
 * are pure, working only on the lists and flags passed in, so callers must hand them the loaded
 * list and the current due date.
 */
#include "features/tasks/providers/deadline_ack_providers.h"

#include "supabase/supabase_client.h"
#include "utils/log.h"

#include <QJsonArray>

namespace kv {

namespace {

using namespace Qt::Literals::StringLiterals;

// The id is taken by value because the coroutine still needs its own copy after the caller has
// moved on.
QCoro::Task<Result<QList<DeadlineAck>>> loadAcks(QString taskId)
{
    supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client)
        co_return Error::other(u"Chưa kết nối máy chủ"_s);
    supabase::PostgrestQuery q = client->from(u"task_deadline_acks"_s);
    q.select(u"task_id, user_id, due_date, phase, status"_s).eq(u"task_id"_s, taskId);
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    if (!r.ok())
        co_return r.error();
    QList<DeadlineAck> out;
    for (const QJsonValue &v : r.value().data.toArray()) {
        Result<DeadlineAck> ack = DeadlineAck::fromJson(v.toObject());
        // One unreadable row is logged and skipped, so it does not cost the caller the other rows.
        if (ack.ok())
            out.append(ack.value());
        else
            logLine(u"[tasks] ", u"bỏ qua một dòng: "_s + ack.error().toString());
    }
    co_return out;
}

QStringList ackUserIds(const QList<DeadlineAck> &acks, const std::optional<QDateTime> &due, const QString &status)
{
    QStringList out;
    if (!due)
        return out;
    // Instants are compared in milliseconds since the epoch, so 10:00 at +07:00 matches 03:00 UTC.
    // An acknowledgement given for an earlier due date stops counting once the date is moved.
    const qint64 at = due->toMSecsSinceEpoch();
    for (const DeadlineAck &a : acks)
        if (a.status() == status && a.dueDate() && a.dueDate()->toMSecsSinceEpoch() == at && !a.userId().isEmpty()
            && !out.contains(a.userId()))
            out << a.userId();
    return out;
}

} // namespace

const ProviderFamily<DeadlineAcksValue, QString> taskDeadlineAcksProvider{
    u"taskDeadlineAcksProvider"_s, [](Ref &ref, const QString &taskId) {
        detail::runAsyncLoad<QList<DeadlineAck>>(ref, [taskId](Ref &) { return loadAcks(taskId); }, std::nullopt);
        return std::make_shared<DeadlineAcksValue>(DeadlineAcksValue::loading());
    }};

QStringList confirmedAckUserIds(const QList<DeadlineAck> &acks, const std::optional<QDateTime> &due)
{
    return ackUserIds(acks, due, u"confirmed"_s);
}

QStringList reportedDoneAckUserIds(const QList<DeadlineAck> &acks, const std::optional<QDateTime> &due)
{
    return ackUserIds(acks, due, u"done_reported"_s);
}

bool shouldShowDeadlineCommit(const QStringList &assigneeIds, bool hasDue, bool extensionPending, bool isOpen,
                              const QStringList &ownerIds, const std::optional<QString> &userId)
{
    // `userId` is tested first, as the later terms dereference it. A user who is both owner and
    // assignee gets false.
    return userId && isOpen && hasDue && !extensionPending && !ownerIds.contains(*userId)
           && assigneeIds.contains(*userId);
}

} // namespace kv
