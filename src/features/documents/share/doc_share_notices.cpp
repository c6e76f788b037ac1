/*
 * Announces shared documents in direct chats by looking up the employees' chat users, opening a
 * chat with each and inserting one message there. The text and metadata are built once and reused
 * for every recipient. Steps run in sequence, each with its own time limit, and problems are
 * logged or lower the count instead of reaching the caller as errors.
 */
#include "features/documents/share/doc_share_notices.h"

#include "supabase/limited_calls.h"
#include "supabase/postgrest.h"
#include "supabase/supabase_client.h"
#include "utils/log.h"

#include <QJsonArray>

namespace kv {

namespace {
const QString kLog = QStringLiteral("[documents] ");

// A missing client, missing auth and missing session all give an empty id, which the sender treats
// as "not signed in".
QString signedInUserId(supabase::SupabaseClient *client)
{
    if (!client || !client->auth())
        return {};
    const auto session = client->auth()->currentSession();
    return session ? session->userId() : QString();
}
} // namespace

QString docShareIcon(const QString &docType)
{
    return docType == QLatin1String("sheet") ? QStringLiteral("📊") : QStringLiteral("📄");
}

// An empty list would produce a header counting 0 documents; `sendDocShareMessages` returns before
// that can happen.
QString buildDocShareMessage(const QList<SharedDocRef> &docs, const QString &roleLabel)
{
    QString out;
    if (docs.size() == 1) {
        const SharedDocRef &d = docs.first();
        out = docShareIcon(d.docType) + QStringLiteral(" Bạn được chia sẻ tài liệu \"") + d.name + QStringLiteral("\" (quyền ")
              + roleLabel + QStringLiteral(").");
        if (!d.url.isEmpty())
            out += QLatin1Char('\n') + d.url;
        return out;
    }
    out = QStringLiteral("📄 Bạn được chia sẻ ") + QString::number(docs.size()) + QStringLiteral(" tài liệu (quyền ") + roleLabel
          + QStringLiteral("):");
    for (const SharedDocRef &d : docs) {
        out += QStringLiteral("\n• ") + docShareIcon(d.docType) + QLatin1Char(' ') + d.name;
        if (!d.url.isEmpty())
            out += QLatin1Char('\n') + d.url;
    }
    return out;
}

// Every entry has the same four keys. A document without a link keeps `url` as an empty string,
// although the message text leaves the line out.
QJsonObject docShareMetadata(const QList<SharedDocRef> &docs, const QString &roleLabel)
{
    QJsonArray list;
    for (const SharedDocRef &d : docs)
        list.append(QJsonObject{{QStringLiteral("id"), d.id},
                                {QStringLiteral("name"), d.name},
                                {QStringLiteral("doc_type"), d.docType},
                                {QStringLiteral("url"), d.url}});
    return QJsonObject{{QStringLiteral("kind"), QStringLiteral("doc_share")},
                       {QStringLiteral("role_label"), roleLabel},
                       {QStringLiteral("docs"), list}};
}

// The arguments are taken by value because they are needed after several waits. By the step
// limits, one lookup and three recipients take at most about 70 seconds: 10 for the lookup and 20
// for each recipient.
QCoro::Task<int> sendDocShareMessages(QList<SharedDocRef> docs, QStringList employeeIds, QString roleLabel)
{
    if (docs.isEmpty() || employeeIds.isEmpty())
        co_return 0;
    supabase::SupabaseClient *client = supabase::supabaseClient();
    // Read once, so all messages of the batch carry the same sender even though the client is
    // looked up again later.
    const QString sender = signedInUserId(client);
    if (sender.isEmpty())
        co_return 0;

    QList<supabase::FilterValue> ids;
    for (const QString &id : employeeIds)
        ids.append(id);
    supabase::PostgrestQuery lookup = supabase::LimitedCalls(*client, kDocShareStepTimeoutMs).from(QStringLiteral("employee_chat_links"));
    lookup.select(QStringLiteral("employee_id, user_id")).in(QStringLiteral("employee_id"), ids);
    const Result<supabase::PostgrestResponse> links = co_await lookup.execute();
    if (!links.ok()) {
        logLine(kLog, QStringLiteral("tra liên kết nhân sự lỗi: ") + links.error().toString());
        co_return 0;
    }
    QStringList recipients;
    for (const QJsonValue &row : links.value().data.toArray()) {
        const QJsonValue user = row.toObject().value(QStringLiteral("user_id"));
        // If E1 and E2 both link to U1 and E3 links to the sender, the list is just U1. Rows whose
        // user is null or not a string are skipped.
        if (user.isString() && user.toString() != sender && !recipients.contains(user.toString()))
            recipients.append(user.toString());
    }
    if (recipients.isEmpty())
        co_return 0;

    const QString content = buildDocShareMessage(docs, roleLabel);
    const QJsonObject metadata = docShareMetadata(docs, roleLabel);
    int sent = 0;
    for (const QString &recipient : recipients) {
        // The client is looked up again after every wait: it may have gone with a sign-out.
        client = supabase::supabaseClient();
        // Without a client no later recipient can be served, so the loop ends here, but those
        // already reached still count.
        if (!client)
            break;
        supabase::PostgrestQuery dm = supabase::LimitedCalls(*client, kDocShareStepTimeoutMs)
                                          .rpc(QStringLiteral("create_dm_group"), QJsonObject{{QStringLiteral("target_user_id"), recipient}});
        const Result<supabase::PostgrestResponse> group = co_await dm.execute();
        // The answer must be a non-empty string, because it becomes the `group_id` of the message
        // below.
        if (!group.ok() || !group.value().data.isString() || group.value().data.toString().isEmpty()) {
            logLine(kLog, QStringLiteral("không mở được trò chuyện riêng: ")
                              + (group.ok() ? QStringLiteral("câu trả lời không phải mã nhóm") : group.error().toString()));
            continue;
        }
        client = supabase::supabaseClient();
        if (!client)
            break;
        supabase::PostgrestQuery insert = supabase::LimitedCalls(*client, kDocShareStepTimeoutMs).from(QStringLiteral("messages"));
        insert.insert(QJsonObject{{QStringLiteral("group_id"), group.value().data.toString()},
                                  {QStringLiteral("sender_id"), sender},
                                  {QStringLiteral("content"), content},
                                  {QStringLiteral("content_type"), QStringLiteral("text")},
                                  {QStringLiteral("metadata"), metadata}});
        const Result<supabase::PostgrestResponse> written = co_await insert.execute();
        if (!written.ok()) {
            logLine(kLog, QStringLiteral("gửi thông báo chia sẻ lỗi: ") + written.error().toString());
            continue;
        }
        // Counted only after the insert succeeded; an opened chat without a message does not
        // count.
        ++sent;
    }
    co_return sent;
}

} // namespace kv
