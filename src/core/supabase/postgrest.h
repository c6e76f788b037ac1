#pragma once

#include "supabase/postgrest_filter.h"
#include "supabase/service_context.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace kv::supabase {

enum class Order { Ascending, Descending };
// Where NULLs sort. Default writes PostgreSQL's own default explicitly (last when ascending, first
// when descending), so the URL never leaves it to the server.
enum class Nulls { Default, First, Last };
enum class CountMethod { None, Exact, Planned, Estimated };

struct PostgrestResponse
{
    QJsonValue data;  // the body as sent: strings (timestamps included) and numbers untouched
    int status = 0;
    std::optional<qint64> count; // with count(): the total from Content-Range
};

struct UpsertOptions
{
    QString onConflict;            // comma-separated columns, or empty for the primary key
    bool ignoreDuplicates = false; // resolution=ignore-duplicates instead of merge-duplicates
};

// One PostgREST request under "/rest/v1", built step by step:
//   client.from("messages").select("id, sender:profiles!messages_sender_id_fkey(id,display_name)")
//         .eq("group_id", id).lt("created_at", cursor)
//         .order("created_at", Order::Descending, Nulls::Last).limit(50);
// then `co_await q.execute()`. Every value is percent-encoded and list members are quoted, so a
// value never changes the shape of the query.
class PostgrestQuery
{
public:
    PostgrestQuery(std::shared_ptr<const ServiceContext> context, const QString &table);
    // A procedure call: POST /rest/v1/rpc/<name> with the parameters as the JSON body.
    static PostgrestQuery rpc(std::shared_ptr<const ServiceContext> context, const QString &name,
                              const QJsonObject &params = {});

    // Reading, or (after insert/update/upsert/remove) asking for the written rows back.
    PostgrestQuery &select(const QString &columns = QStringLiteral("*"));
    PostgrestQuery &insert(const QJsonValue &rows);
    PostgrestQuery &upsert(const QJsonValue &rows, const UpsertOptions &options = {});
    PostgrestQuery &update(const QJsonObject &values);
    PostgrestQuery &remove();

    // Filters. `column` may name an embedded resource's column ("sender.display_name").
    PostgrestQuery &eq(const QString &column, const FilterValue &value) { return filter(column, QStringLiteral("eq"), value); }
    PostgrestQuery &neq(const QString &column, const FilterValue &value) { return filter(column, QStringLiteral("neq"), value); }
    PostgrestQuery &gt(const QString &column, const FilterValue &value) { return filter(column, QStringLiteral("gt"), value); }
    PostgrestQuery &gte(const QString &column, const FilterValue &value) { return filter(column, QStringLiteral("gte"), value); }
    PostgrestQuery &lt(const QString &column, const FilterValue &value) { return filter(column, QStringLiteral("lt"), value); }
    PostgrestQuery &lte(const QString &column, const FilterValue &value) { return filter(column, QStringLiteral("lte"), value); }
    PostgrestQuery &like(const QString &column, const FilterValue &pattern) { return filter(column, QStringLiteral("like"), pattern); }
    PostgrestQuery &ilike(const QString &column, const FilterValue &pattern) { return filter(column, QStringLiteral("ilike"), pattern); }
    PostgrestQuery &is(const QString &column, IsValue value);
    PostgrestQuery &in(const QString &column, const QList<FilterValue> &values);
    PostgrestQuery &contains(const QString &column, const QList<FilterValue> &values);     // cs.{…}
    PostgrestQuery &contains(const QString &column, const QJsonObject &json);              // cs.<json>
    PostgrestQuery &containedBy(const QString &column, const QList<FilterValue> &values);  // cd.{…}
    PostgrestQuery &overlaps(const QString &column, const QList<FilterValue> &values);     // ov.{…}
    // column=not.<op>.<value>; for "in" give the values through notIn().
    PostgrestQuery &not_(const QString &column, const QString &op, const FilterValue &value);
    PostgrestQuery &notIn(const QString &column, const QList<FilterValue> &values);
    PostgrestQuery &notIs(const QString &column, IsValue value);
    // or=(c1,c2,…), or <referencedTable>.or=(…) for an embedded resource.
    PostgrestQuery &or_(const QList<Condition> &conditions, const QString &referencedTable = {});
    // eq on every column of the object.
    PostgrestQuery &match(const QJsonObject &columnValues);
    // Any operator by name: column=<op>.<value>, the value taken as it is (encoded, not quoted).
    PostgrestQuery &filter(const QString &column, const QString &op, const FilterValue &value);

    PostgrestQuery &order(const QString &column, Order order = Order::Ascending, Nulls nulls = Nulls::Default,
                          const QString &referencedTable = {});
    PostgrestQuery &limit(qint64 count, const QString &referencedTable = {});
    // Rows from..to, both inclusive (offset/limit).
    PostgrestQuery &range(qint64 from, qint64 to, const QString &referencedTable = {});
    // Exactly one row as an object; none or several → PGRST116.
    PostgrestQuery &single();
    // One row as an object, or null for none; several → PGRST116.
    PostgrestQuery &maybeSingle();
    PostgrestQuery &count(CountMethod method = CountMethod::Exact);
    // Only the count and status: HEAD instead of GET.
    PostgrestQuery &head();

    // The query string as sent, already percent-encoded.
    QByteArray encodedQuery() const;
    HttpRequest request() const;
    QCoro::Task<Result<PostgrestResponse>> execute() const;

private:
    enum class Mode { Many, Single, MaybeSingle };
    void addParam(const QString &key, const QString &decodedValue);
    void setParam(const QString &key, const QString &decodedValue);
    static QString prefixed(const QString &referencedTable, const QString &key);

    std::shared_ptr<const ServiceContext> m_context;
    QByteArray m_path; // encoded
    QByteArray m_method = "GET";
    bool m_isRpc = false;
    bool m_returnRepresentation = false;
    bool m_head = false;
    QString m_resolution;
    CountMethod m_count = CountMethod::None;
    Mode m_mode = Mode::Many;
    QJsonValue m_body;
    QList<QPair<QString, QString>> m_params; // decoded key, decoded value
};

} // namespace kv::supabase
