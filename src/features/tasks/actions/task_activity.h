#pragma once

#include "supabase/postgrest.h"
#include "utils/result.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// The rows and texts the task actions write, apart from their calls so that they can be checked alone, and
// the wire steps they share.
namespace kv::taskwrites {

// The `task_activity_log` rows; `userId` is the signed-in user.
QJsonObject activityRow(const QString &taskId, const QString &userId, const QString &action, const QString &detail,
                        const std::optional<QJsonObject> &metadata = std::nullopt);
// "status_change": "Đang làm → Đã xong" (only the new label without an old status), metadata "from", "to"
// and "cascaded" (only when true).
QJsonObject statusChangeRow(const QString &taskId, const QString &userId, const std::optional<QString> &from,
                            const QString &to, bool cascaded);
// "subtask_status_change": "S: Đang làm → Đã xong" (without "S: " for an empty title), metadata "title",
// "from", "to" and "assignee_id" (only when the subtask has one).
QJsonObject subtaskStatusRow(const QString &taskId, const QString &userId, const QString &title, const QString &from,
                             const QString &to, const std::optional<QString> &assigneeId);
// "await_confirm" with its fixed detail.
QJsonObject awaitConfirmRow(const QString &taskId, const QString &userId);

// The object path of a url under "/storage/v1/object/public/chat-files/", percent-decoded; none without it.
std::optional<QString> storagePathFromUrl(const QString &url);
// A comment as a notification body: its first 80 code points and "…" when longer (a surrogate pair is never
// split), "📷 Ảnh" when empty.
QString commentNotificationBody(const QString &content);
// The first `n` code points of `text`, never splitting a surrogate pair.
QString leftCodePoints(const QString &text, qsizetype n, bool *cut = nullptr);
// A procedure's answer as its code: the text `code` of an object, "error" otherwise.
QString rpcCode(const QJsonValue &answer);

// A time as the wire writes it: UTC ISO-8601.
QString utcText(const QDateTime &time);
QString nowText();

// Runs a query through the process-wide client; a failure when there is none. With `timeoutMs` > 0 a call
// that takes longer counts as failed (the answer, when it comes, is dropped).
QCoro::Task<Result<supabase::PostgrestResponse>> run(supabase::PostgrestQuery query, qint64 timeoutMs = 0);
// A query on a table of the process-wide client (none when there is no client).
std::optional<supabase::PostgrestQuery> table(const QString &name);
std::optional<supabase::PostgrestQuery> procedure(const QString &name, const QJsonObject &params);
// Inserts an activity row; its failure is logged and dropped.
QCoro::Task<> insertActivity(QJsonObject row);

} // namespace kv::taskwrites
