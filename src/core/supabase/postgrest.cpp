#include "supabase/postgrest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QStringList>

namespace kv::supabase {

namespace {
// PostgREST decodes the whole query before parsing it, so these syntax characters may stay as they
// are for readability; every other reserved character (& = + % # " space …) is encoded.
QByteArray encode(const QString &text)
{
    return QUrl::toPercentEncoding(text, "(),.:!*");
}

// Whitespace outside double quotes means nothing in a select list; PostgREST wants it gone.
QString compactColumns(const QString &columns)
{
    QString out;
    bool quoted = false;
    for (QChar c : columns) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (!quoted && c.isSpace())
            continue;
        out += c;
    }
    return out;
}

QString orderText(const QString &column, Order order, Nulls nulls)
{
    const bool asc = order == Order::Ascending;
    if (nulls == Nulls::Default)
        nulls = asc ? Nulls::Last : Nulls::First;
    return column + (asc ? QStringLiteral(".asc") : QStringLiteral(".desc"))
           + (nulls == Nulls::First ? QStringLiteral(".nullsfirst") : QStringLiteral(".nullslast"));
}

QString jsonText(const QJsonValue &v)
{
    if (v.isObject())
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    if (v.isArray())
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    if (v.isString())
        return v.toString();
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.isDouble()) {
        const double d = v.toDouble();
        const qint64 i = v.toInteger();
        return double(i) == d ? QString::number(i) : FilterValue(d).text();
    }
    return QStringLiteral("null");
}

QByteArray countText(CountMethod m)
{
    switch (m) {
    case CountMethod::Exact: return "count=exact";
    case CountMethod::Planned: return "count=planned";
    case CountMethod::Estimated: return "count=estimated";
    case CountMethod::None: break;
    }
    return {};
}

std::optional<qint64> parseContentRangeTotal(const QByteArray &header)
{
    const qsizetype slash = header.lastIndexOf('/');
    if (slash < 0)
        return std::nullopt;
    bool ok = false;
    const qint64 total = header.mid(slash + 1).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(total) : std::nullopt;
}

Error manyRowsError(qsizetype rows)
{
    Error e;
    e.kind = Error::Kind::Backend;
    e.code = QStringLiteral("PGRST116");
    e.message = QStringLiteral("JSON object requested, multiple (or no) rows returned");
    e.details = QStringLiteral("The result contains %1 rows").arg(rows);
    e.httpStatus = 406;
    return e;
}

enum class RunMode { Many, Single, MaybeSingle };

QCoro::Task<Result<PostgrestResponse>> run(std::shared_ptr<const ServiceContext> context, HttpRequest request,
                                           RunMode mode, bool wantCount)
{
    const Result<HttpResponse> sent = co_await context->http->send(std::move(request));
    if (!sent.ok())
        co_return sent.error();
    const HttpResponse &response = sent.value();
    if (!response.isSuccess()) {
        // As the backend's own clients do: an error answer without a code (a gateway's page, a body
        // of another shape) takes its HTTP status as the code, so a 502 reads as a server error.
        Error e = errorFromResponse(response);
        if (e.code.isEmpty())
            e.code = QString::number(response.status);
        co_return e;
    }

    PostgrestResponse out;
    out.status = response.status;
    if (wantCount)
        out.count = parseContentRangeTotal(response.header("Content-Range"));
    Result<QJsonValue> data = parseJsonBody(response.body);
    if (!data.ok()) {
        Error e = data.error();
        e.httpStatus = response.status;
        co_return e;
    }
    out.data = data.value();
    if (mode == RunMode::MaybeSingle && out.data.isArray()) {
        const QJsonArray rows = out.data.toArray();
        if (rows.size() > 1)
            co_return manyRowsError(rows.size());
        out.data = rows.isEmpty() ? QJsonValue(QJsonValue::Null) : rows.at(0);
    }
    co_return out;
}
} // namespace

PostgrestQuery::PostgrestQuery(std::shared_ptr<const ServiceContext> context, const QString &table)
    : m_context(std::move(context)), m_path("/rest/v1/" + QUrl::toPercentEncoding(table))
{
}

PostgrestQuery PostgrestQuery::rpc(std::shared_ptr<const ServiceContext> context, const QString &name,
                                   const QJsonObject &params)
{
    PostgrestQuery q(std::move(context), QString());
    q.m_path = "/rest/v1/rpc/" + QUrl::toPercentEncoding(name);
    q.m_method = "POST";
    q.m_isRpc = true;
    q.m_body = params;
    return q;
}

void PostgrestQuery::addParam(const QString &key, const QString &decodedValue)
{
    m_params.append({key, decodedValue});
}

void PostgrestQuery::setParam(const QString &key, const QString &decodedValue)
{
    for (auto &p : m_params) {
        if (p.first == key) {
            p.second = decodedValue;
            return;
        }
    }
    addParam(key, decodedValue);
}

QString PostgrestQuery::prefixed(const QString &referencedTable, const QString &key)
{
    return referencedTable.isEmpty() ? key : referencedTable + QLatin1Char('.') + key;
}

PostgrestQuery &PostgrestQuery::select(const QString &columns)
{
    setParam(QStringLiteral("select"), compactColumns(columns.isEmpty() ? QStringLiteral("*") : columns));
    if (m_method != "GET" && m_method != "HEAD" && !m_isRpc)
        m_returnRepresentation = true;
    return *this;
}

PostgrestQuery &PostgrestQuery::insert(const QJsonValue &rows)
{
    m_method = "POST";
    m_body = rows;
    if (rows.isArray()) {
        // A bulk insert names the union of the rows' keys; keys missing from a row take their default.
        QStringList columns;
        QSet<QString> seen;
        for (const QJsonValue &row : rows.toArray()) {
            for (const QString &key : row.toObject().keys()) {
                if (!seen.contains(key)) {
                    seen.insert(key);
                    columns << QLatin1Char('"') + key + QLatin1Char('"');
                }
            }
        }
        if (!columns.isEmpty())
            setParam(QStringLiteral("columns"), columns.join(QLatin1Char(',')));
    }
    return *this;
}

PostgrestQuery &PostgrestQuery::upsert(const QJsonValue &rows, const UpsertOptions &options)
{
    insert(rows);
    m_resolution = options.ignoreDuplicates ? QStringLiteral("resolution=ignore-duplicates")
                                            : QStringLiteral("resolution=merge-duplicates");
    if (!options.onConflict.isEmpty())
        setParam(QStringLiteral("on_conflict"), compactColumns(options.onConflict));
    return *this;
}

PostgrestQuery &PostgrestQuery::update(const QJsonObject &values)
{
    m_method = "PATCH";
    m_body = values;
    return *this;
}

PostgrestQuery &PostgrestQuery::remove()
{
    m_method = "DELETE";
    m_body = QJsonValue();
    return *this;
}

PostgrestQuery &PostgrestQuery::filter(const QString &column, const QString &op, const FilterValue &value)
{
    addParam(column, op + QLatin1Char('.') + value.text());
    return *this;
}

PostgrestQuery &PostgrestQuery::is(const QString &column, IsValue value)
{
    addParam(column, QStringLiteral("is.") + isText(value));
    return *this;
}

PostgrestQuery &PostgrestQuery::in(const QString &column, const QList<FilterValue> &values)
{
    addParam(column, QStringLiteral("in.") + postgrestList(values));
    return *this;
}

PostgrestQuery &PostgrestQuery::contains(const QString &column, const QList<FilterValue> &values)
{
    addParam(column, QStringLiteral("cs.") + postgrestArray(values));
    return *this;
}

PostgrestQuery &PostgrestQuery::contains(const QString &column, const QJsonObject &json)
{
    addParam(column, QStringLiteral("cs.") + jsonText(json));
    return *this;
}

PostgrestQuery &PostgrestQuery::containedBy(const QString &column, const QList<FilterValue> &values)
{
    addParam(column, QStringLiteral("cd.") + postgrestArray(values));
    return *this;
}

PostgrestQuery &PostgrestQuery::overlaps(const QString &column, const QList<FilterValue> &values)
{
    addParam(column, QStringLiteral("ov.") + postgrestArray(values));
    return *this;
}

PostgrestQuery &PostgrestQuery::not_(const QString &column, const QString &op, const FilterValue &value)
{
    addParam(column, QStringLiteral("not.") + op + QLatin1Char('.') + value.text());
    return *this;
}

PostgrestQuery &PostgrestQuery::notIn(const QString &column, const QList<FilterValue> &values)
{
    addParam(column, QStringLiteral("not.in.") + postgrestList(values));
    return *this;
}

PostgrestQuery &PostgrestQuery::notIs(const QString &column, IsValue value)
{
    addParam(column, QStringLiteral("not.is.") + isText(value));
    return *this;
}

PostgrestQuery &PostgrestQuery::or_(const QList<Condition> &conditions, const QString &referencedTable)
{
    QStringList parts;
    for (const Condition &c : conditions)
        parts << c.text();
    addParam(prefixed(referencedTable, QStringLiteral("or")),
             QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')'));
    return *this;
}

PostgrestQuery &PostgrestQuery::match(const QJsonObject &columnValues)
{
    for (auto it = columnValues.begin(); it != columnValues.end(); ++it)
        addParam(it.key(), QStringLiteral("eq.") + jsonText(it.value()));
    return *this;
}

PostgrestQuery &PostgrestQuery::order(const QString &column, Order order, Nulls nulls, const QString &referencedTable)
{
    const QString key = prefixed(referencedTable, QStringLiteral("order"));
    const QString term = orderText(column, order, nulls);
    for (auto &p : m_params) {
        if (p.first == key) {
            p.second += QLatin1Char(',') + term;
            return *this;
        }
    }
    addParam(key, term);
    return *this;
}

PostgrestQuery &PostgrestQuery::limit(qint64 count, const QString &referencedTable)
{
    setParam(prefixed(referencedTable, QStringLiteral("limit")), QString::number(count));
    return *this;
}

PostgrestQuery &PostgrestQuery::range(qint64 from, qint64 to, const QString &referencedTable)
{
    setParam(prefixed(referencedTable, QStringLiteral("offset")), QString::number(from));
    setParam(prefixed(referencedTable, QStringLiteral("limit")), QString::number(to - from + 1));
    return *this;
}

PostgrestQuery &PostgrestQuery::single()
{
    m_mode = Mode::Single;
    return *this;
}

PostgrestQuery &PostgrestQuery::maybeSingle()
{
    m_mode = Mode::MaybeSingle;
    return *this;
}

PostgrestQuery &PostgrestQuery::count(CountMethod method)
{
    m_count = method;
    return *this;
}

PostgrestQuery &PostgrestQuery::head()
{
    m_head = true;
    return *this;
}

QByteArray PostgrestQuery::encodedQuery() const
{
    QByteArray out;
    for (const auto &[key, value] : m_params) {
        if (!out.isEmpty())
            out += '&';
        out += encode(key) + '=' + encode(value);
    }
    return out;
}

HttpRequest PostgrestQuery::request() const
{
    const QByteArray method = (m_head && m_method == "GET") ? QByteArray("HEAD") : m_method;
    const QByteArray query = encodedQuery();
    HttpRequest r = m_context->request(method, m_context->endpoint(query.isEmpty() ? m_path : m_path + '?' + query));

    const bool reading = method == "GET" || method == "HEAD";
    if (reading)
        r.setHeader("Accept-Profile", "public");
    else
        r.setHeader("Content-Profile", "public");
    r.setHeader("Accept", m_mode == Mode::Single ? "application/vnd.pgrst.object+json" : "application/json");

    QByteArrayList prefer;
    if (!reading && !m_isRpc)
        prefer << (m_returnRepresentation ? "return=representation" : "return=minimal");
    if (!m_resolution.isEmpty())
        prefer << m_resolution.toLatin1();
    if (m_method == "POST" && !m_isRpc && m_body.isArray())
        prefer << "missing=default";
    if (m_count != CountMethod::None)
        prefer << countText(m_count);
    if (!prefer.isEmpty())
        r.setHeader("Prefer", prefer.join(','));

    if (method != "GET" && method != "HEAD" && method != "DELETE") {
        r.setHeader("Content-Type", "application/json");
        r.body = m_body.isArray() ? QJsonDocument(m_body.toArray()).toJson(QJsonDocument::Compact)
                                  : QJsonDocument(m_body.toObject()).toJson(QJsonDocument::Compact);
    }
    return r;
}

QCoro::Task<Result<PostgrestResponse>> PostgrestQuery::execute() const
{
    const RunMode mode = m_mode == Mode::Single        ? RunMode::Single
                         : m_mode == Mode::MaybeSingle ? RunMode::MaybeSingle
                                                       : RunMode::Many;
    return run(m_context, request(), mode, m_count != CountMethod::None);
}

} // namespace kv::supabase
