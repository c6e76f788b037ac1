#include "features/chat/providers/message_search.h"

#include "features/chat/providers/messages_internal.h"

namespace kv {

using namespace messages_detail;

namespace {

QJsonObject searchParams(const QString &query, const std::optional<QString> &groupId, int limit)
{
    QJsonObject p;
    p.insert(QStringLiteral("q"), query);
    p.insert(QStringLiteral("in_group"), groupId ? QJsonValue(*groupId) : QJsonValue());
    p.insert(QStringLiteral("limit_n"), limit);
    return p;
}

} // namespace

QCoro::Task<Result<QList<Message>>> searchMessages(QString query, std::optional<QString> groupId, int limit)
{
    const QString trimmed = query.trimmed();
    if (trimmed.size() < 2)
        co_return QList<Message>();
    auto *client = supabase::supabaseClient();
    if (!client)
        co_return noClient();
    supabase::PostgrestQuery q = client->rpc(QStringLiteral("search_messages"), searchParams(trimmed, groupId, limit));
    q.select(messageSelect);
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    if (!r)
        co_return r.error();
    co_return parseMessages(rowsOf(r.value().data));
}

} // namespace kv
