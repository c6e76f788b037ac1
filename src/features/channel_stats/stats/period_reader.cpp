/*
 * Fetches one group's messages between two local days, page by page, and joins them into one list.
 * read turns the days into UTC bounds once, then builds and awaits one query per page until a page
 * comes back short. The first failure ends the read with its error, so rows already gathered are
 * never returned as a partial answer.
 */
#include "features/channel_stats/stats/period_reader.h"

#include "features/channel_stats/stats/stats_period.h"
#include "supabase/postgrest.h"
#include "supabase/supabase_client.h"

#include <QJsonArray>

namespace kv {

namespace {

const QString kMessages = QStringLiteral("messages");
const QString kGroupId = QStringLiteral("group_id");
const QString kCreatedAt = QStringLiteral("created_at");
const QString kId = QStringLiteral("id");

Error noClient()
{
    return Error::other(QStringLiteral("Chưa kết nối máy chủ"));
}

supabase::PostgrestQuery pageQuery(const QString &groupId, const QString &start, const QString &end,
                                   const QString &columns, qint64 from)
{
    supabase::PostgrestQuery q = supabase::supabaseClient()->from(kMessages);
    q.select(columns).eq(kGroupId, groupId).gte(kCreatedAt, start).lt(kCreatedAt, end);
    // The id breaks ties between equal created_at values; without it a row at a page border could
    // come back twice or not at all.
    q.order(kCreatedAt, supabase::Order::Ascending).order(kId, supabase::Order::Ascending);
    // Both ends are included, hence the minus one: from 1000 asks for rows 1000 to 1999.
    q.range(from, from + PeriodReader::kPageSize - 1);
    return q;
}

} // namespace

QCoro::Task<Result<QList<QJsonObject>>> PeriodReader::read(QString groupId, QDate first, QDate last, QString columns)
{
    const QString start = periodStartUtc(first);
    const QString end = periodEndUtc(last);
    QList<QJsonObject> rows;
    for (qint64 from = 0;; from += kPageSize) {
        // The client goes at sign-out and shutdown, also between two pages of a long period.
        if (!supabase::supabaseClient())
            co_return noClient();
        const supabase::PostgrestQuery q = pageQuery(groupId, start, end, columns, from);
        const Result<supabase::PostgrestResponse> r = co_await q.execute();
        if (!r)
            co_return r.error();
        const QJsonArray page = r.value().data.toArray();
        for (const QJsonValue &v : page)
            rows.append(v.toObject());
        // A period of exactly 1000 rows needs a second, empty page to end the loop.
        if (page.size() < kPageSize)
            break;
    }
    co_return rows;
}

} // namespace kv
