#include "postgrest_handler.h"

#include "column_values.h"
#include "postgrest_query.h"
#include "rpc_procedures.h"
#include "table_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

namespace kv::devbackend {

namespace {

QSet<QString> preferences(const HttpRequest &request)
{
    QSet<QString> out;
    for (const auto &part : QString::fromUtf8(request.header("prefer")).split(QLatin1Char(','), Qt::SkipEmptyParts))
        out.insert(part.trimmed());
    return out;
}

bool wantsObject(const HttpRequest &request)
{
    return request.header("accept").contains("application/vnd.pgrst.object+json");
}

PgError invalidBody(const QString &why)
{
    return PgError::make(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"), why);
}

PgError rowRuleRefusal(const TableDef &table, bool usingExpression = false)
{
    return PgError::make(403, QStringLiteral("42501"),
                         QStringLiteral("new row violates row-level security policy%1 for table \"%2\"")
                             .arg(usingExpression ? QStringLiteral(" (USING expression)") : QString(), table.name));
}

// A write to a row the caller sees but may not change, on a table that says so out loud.
PgError refusedWrite(const TableDef &table)
{
    return PgError::make(403, QStringLiteral("42501"), QStringLiteral("permission denied for table %1").arg(table.name));
}

// Whether the fixed columns (owner, group, time) bind this caller: everyone but administrators and the
// service role.
bool fixedColumnsBind(const TableStore &store, const AuthContext &caller)
{
    return !caller.isService() && !store.isAdmin(caller.uid);
}

// A row about to be inserted: the insert rule holds for it as it would be stored.
TableStore::RowCheck insertCheck(const TableStore &store, const AuthContext &caller, const TableDef &table)
{
    return [&store, &caller, &table](const QJsonObject &row, const QJsonObject &) -> MaybeError {
        if (!store.allows(caller, table, QStringLiteral("insert"), row))
            return rowRuleRefusal(table);
        return std::nullopt;
    };
}

// A row about to replace `old`: the update rule holds for the new row too, the fixed columns keep their
// values and the table's change checks hold.
TableStore::RowCheck updateCheck(const TableStore &store, const AuthContext &caller, const TableDef &table,
                                 const QStringList &changed)
{
    return [&store, &caller, &table, changed](const QJsonObject &row, const QJsonObject &old) -> MaybeError {
        if (fixedColumnsBind(store, caller))
            for (const auto &c : store.schema().fixedColumns)
                if (table.column(c) && row.value(c) != old.value(c))
                    return rowRuleRefusal(table);
        if (!store.allows(caller, table, QStringLiteral("update"), row, changed) || !store.allowsChange(caller, table, row, old))
            return rowRuleRefusal(table);
        return std::nullopt;
    };
}

// A column the server fills with the caller's own id when an insert leaves it out ("auth.uid()").
bool isCallerDefault(const ColumnDef &column)
{
    return column.defaultValue.toString() == QLatin1String("auth.uid()");
}

// A fixed column with a server default (the time a row was made) given in an insert by a bound caller.
bool serverFilledColumnGiven(const TableStore &store, const AuthContext &caller, const TableDef &table,
                             const QJsonObject &values)
{
    if (!fixedColumnsBind(store, caller))
        return false;
    for (const auto &c : store.schema().fixedColumns) {
        const ColumnDef *col = table.column(c);
        if (col && !col->defaultValue.isUndefined() && !isCallerDefault(*col) && values.contains(c)
            && !values.value(c).isNull())
            return true;
    }
    return false;
}

} // namespace

PostgrestHandler::PostgrestHandler(TableStore &store, GoTrueHandler &auth, const RpcProcedures &procedures)
    : m_store(store), m_auth(auth), m_procedures(procedures)
{
}

HttpReply PostgrestHandler::errorReply(const PgError &error, const AuthContext &caller)
{
    int status = error.status;
    if (error.code == QLatin1String("42501"))
        status = caller.isUser() ? 403 : 401;
    return HttpReply::json(status, error.toJson());
}

HttpReply PostgrestHandler::handle(const HttpRequest &request, const AuthContext &caller, const QString &subPath)
{
    if (subPath.startsWith(QLatin1String("rpc/")))
        return rpc(request, caller, subPath.mid(4));
    const TableDef *table = m_store.table(subPath);
    if (!table)
        return errorReply(PgError::make(404, QStringLiteral("PGRST205"),
                                        QStringLiteral("Could not find the table 'public.%1' in the schema cache").arg(subPath)),
                          caller);
    const QString &m = request.method;
    if (m == QLatin1String("GET") || m == QLatin1String("HEAD"))
        return read(request, caller, *table);
    if (m == QLatin1String("POST"))
        return insert(request, caller, *table);
    if (m == QLatin1String("PATCH"))
        return update(request, caller, *table);
    if (m == QLatin1String("DELETE"))
        return remove(request, caller, *table);
    return errorReply(PgError::make(405, QStringLiteral("PGRST117"), QStringLiteral("Unsupported HTTP method: %1").arg(m)), caller);
}

HttpReply PostgrestHandler::rowsReply(const HttpRequest &request, const QJsonArray &rows, int status)
{
    if (wantsObject(request)) {
        if (rows.size() != 1)
            return HttpReply::json(406, PgError::make(406, QStringLiteral("PGRST116"),
                                                      QStringLiteral("Cannot coerce the result to a single JSON object"),
                                                      QStringLiteral("The result contains %1 rows").arg(rows.size()))
                                            .toJson());
        HttpReply r = HttpReply::json(status, rows.first());
        r.setHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/vnd.pgrst.object+json; charset=utf-8"));
        return r;
    }
    return HttpReply::json(status, rows);
}

HttpReply PostgrestHandler::read(const HttpRequest &request, const AuthContext &caller, const TableDef &table)
{
    ParsedQuery query;
    QueryEngine engine(m_store, caller);
    if (auto err = parseQuery(request.queryItems(), query))
        return errorReply(*err, caller);
    if (auto err = engine.resolve(table, query))
        return errorReply(*err, caller);
    const QList<QJsonObject> all = engine.filter(table, m_store.rows(table.name), query);
    const ResourceParams root = query.resources.value(QString());
    std::optional<qint64> offset = root.offset, limit = root.limit;
    static const QRegularExpression rangeRe(QStringLiteral("^\\s*(?:items=)?(\\d+)-(\\d*)\\s*$"));
    const auto range = rangeRe.match(QString::fromLatin1(request.header("range")));
    if (range.hasMatch()) {
        const qint64 from = range.captured(1).toLongLong();
        offset = std::max(offset.value_or(0), from);
        if (!range.captured(2).isEmpty()) {
            const qint64 size = range.captured(2).toLongLong() - from + 1;
            limit = limit ? std::min(*limit, size) : size;
        }
    }
    const QList<QJsonObject> rows = page(all, offset, limit);
    QJsonArray out;
    for (const auto &row : rows)
        out.append(engine.project(table, row, query));
    const bool exact = preferences(request).contains(QStringLiteral("count=exact"))
                       || preferences(request).contains(QStringLiteral("count=planned"))
                       || preferences(request).contains(QStringLiteral("count=estimated"));
    const qint64 start = offset.value_or(0);
    if (exact && start > 0 && start >= all.size() && !all.isEmpty())
        return HttpReply::json(416, PgError::make(416, QStringLiteral("PGRST103"), QStringLiteral("Requested range not satisfiable"),
                                                  QStringLiteral("An offset of %1 was requested, but there are only %2 rows.")
                                                      .arg(start).arg(all.size()))
                                        .toJson());
    const QString total = exact ? QString::number(all.size()) : QStringLiteral("*");
    const QString span = rows.isEmpty() ? QStringLiteral("*")
                                        : QStringLiteral("%1-%2").arg(start).arg(start + rows.size() - 1);
    const int status = exact && qint64(rows.size()) < all.size() ? 206 : 200;
    HttpReply reply = rowsReply(request, out, status);
    if (reply.status < 300)
        reply.setHeader(QByteArrayLiteral("Content-Range"), (span + QLatin1Char('/') + total).toLatin1());
    return reply;
}

HttpReply PostgrestHandler::written(const HttpRequest &request, const AuthContext &caller, const TableDef &table,
                                    const ParsedQuery &query, const QList<QJsonObject> &rows, int status)
{
    if (!preferences(request).contains(QStringLiteral("return=representation"))) {
        HttpReply r = HttpReply::empty(status == 201 ? 201 : 204);
        r.setHeader(QByteArrayLiteral("Content-Range"), QStringLiteral("*/%1").arg(rows.size()).toLatin1());
        return r;
    }
    QueryEngine engine(m_store, caller);
    QJsonArray out;
    for (const auto &row : rows)
        out.append(engine.project(table, row, query));
    return rowsReply(request, out, status);
}

HttpReply PostgrestHandler::insert(const HttpRequest &request, const AuthContext &caller, const TableDef &table)
{
    ParsedQuery query;
    QueryEngine engine(m_store, caller);
    if (auto err = parseQuery(request.queryItems(), query))
        return errorReply(*err, caller);
    if (auto err = engine.resolve(table, query))
        return errorReply(*err, caller);
    QJsonParseError perr;
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &perr);
    if (perr.error != QJsonParseError::NoError || (!doc.isObject() && !doc.isArray()))
        return errorReply(invalidBody(perr.errorString()), caller);
    QList<QJsonObject> objects;
    if (doc.isObject())
        objects << doc.object();
    for (const auto &v : doc.array()) {
        if (!v.isObject())
            return errorReply(invalidBody(QStringLiteral("All object keys must match")), caller);
        objects << v.toObject();
    }
    const QSet<QString> prefs = preferences(request);
    const bool merge = prefs.contains(QStringLiteral("resolution=merge-duplicates"));
    const bool ignore = prefs.contains(QStringLiteral("resolution=ignore-duplicates"));
    const bool missingDefault = prefs.contains(QStringLiteral("missing=default"));
    // Columns: ?columns=, else the keys of the first object (as PostgREST does for bulk inserts).
    QStringList columns = query.columns;
    if (columns.isEmpty() && !objects.isEmpty())
        columns = objects.first().keys();
    for (const auto &c : columns)
        if (!table.column(c))
            return errorReply(PgError::make(400, QStringLiteral("PGRST204"),
                                            QStringLiteral("Could not find the '%1' column of '%2' in the schema cache").arg(c, table.name)),
                              caller);
    QStringList conflict = query.onConflict.isEmpty() ? table.primaryKey : query.onConflict.split(QLatin1Char(','));
    for (auto &c : conflict)
        c = c.trimmed();
    if ((merge || ignore) && !table.isUnique(conflict))
        return errorReply(PgError::make(400, QStringLiteral("42P10"),
                                        QStringLiteral("there is no unique or exclusion constraint matching the ON CONFLICT columns")),
                          caller);

    Transaction tx(m_store);
    QList<QJsonObject> stored;
    for (const auto &object : objects) {
        QJsonObject values;
        for (const auto &c : columns) {
            if (object.contains(c))
                values.insert(c, object.value(c));
            else if (!missingDefault && objects.size() > 1)
                values.insert(c, QJsonValue::Null);
        }
        if (merge || ignore) {
            QJsonObject key;
            bool complete = true;
            for (const auto &c : conflict) {
                QJsonValue v = values.value(c);
                if (v.isUndefined() || v.isNull()) {
                    complete = false;
                    break;
                }
                if (auto err = coerceValue(*table.column(c), v))
                    return errorReply(*err, caller);
                key.insert(c, v);
            }
            const QJsonObject *existing = complete ? m_store.find(table.name, key) : nullptr;
            if (existing) {
                if (ignore)
                    continue;
                QJsonObject patch = values;
                if (!m_store.allows(caller, table, QStringLiteral("update"), *existing, patch.keys()))
                    return errorReply(rowRuleRefusal(table, true), caller);
                QJsonObject row;
                if (auto err = m_store.update(table.name, m_store.keyOf(table, *existing), patch, &row,
                                              updateCheck(m_store, caller, table, patch.keys())))
                    return errorReply(*err, caller);
                stored << row;
                continue;
            }
        }
        if (caller.isUser())
            for (const auto &c : table.columns)
                if (isCallerDefault(c) && !values.contains(c.name))
                    values.insert(c.name, caller.uid);
        // The server stamps the time; the rule is checked on the row as it would be kept, before it is.
        if (serverFilledColumnGiven(m_store, caller, table, values))
            return errorReply(rowRuleRefusal(table), caller);
        QJsonObject row;
        if (auto err = m_store.insert(table.name, values, &row, true, insertCheck(m_store, caller, table)))
            return errorReply(*err, caller);
        stored << row;
    }
    tx.commit();
    // Rows written but not readable by the caller are left out of the answer, as with RLS.
    QList<QJsonObject> visible;
    for (const auto &row : stored)
        if (m_store.allows(caller, table, QStringLiteral("select"), row))
            visible << row;
    if (preferences(request).contains(QStringLiteral("return=representation")) && visible.size() != stored.size())
        return errorReply(rowRuleRefusal(table), caller);
    return written(request, caller, table, query, visible, 201);
}

HttpReply PostgrestHandler::update(const HttpRequest &request, const AuthContext &caller, const TableDef &table)
{
    ParsedQuery query;
    QueryEngine engine(m_store, caller);
    if (auto err = parseQuery(request.queryItems(), query))
        return errorReply(*err, caller);
    if (auto err = engine.resolve(table, query))
        return errorReply(*err, caller);
    QJsonParseError perr;
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &perr);
    if (perr.error != QJsonParseError::NoError || !doc.isObject())
        return errorReply(invalidBody(perr.errorString()), caller);
    const QJsonObject patch = doc.object();
    for (auto it = patch.begin(); it != patch.end(); ++it)
        if (!table.column(it.key()))
            return errorReply(PgError::make(400, QStringLiteral("PGRST204"),
                                            QStringLiteral("Could not find the '%1' column of '%2' in the schema cache").arg(it.key(), table.name)),
                              caller);
    const QList<QJsonObject> matched =
        engine.match(table, m_store.rows(table.name), query.resources.value(QString()).filters);
    Transaction tx(m_store);
    QList<QJsonObject> stored;
    for (const auto &row : matched) {
        // Rows the caller may not read or change are not touched (no error), as with RLS.
        if (!m_store.allows(caller, table, QStringLiteral("select"), row))
            continue;
        if (!m_store.allows(caller, table, QStringLiteral("update"), row, patch.keys())) {
            if (table.refuseVisibleRows)
                return errorReply(refusedWrite(table), caller);
            continue;
        }
        QJsonObject after;
        if (auto err = m_store.update(table.name, m_store.keyOf(table, row), patch, &after,
                                      updateCheck(m_store, caller, table, patch.keys())))
            return errorReply(*err, caller);
        stored << after;
    }
    tx.commit();
    return written(request, caller, table, query, stored, 200);
}

HttpReply PostgrestHandler::remove(const HttpRequest &request, const AuthContext &caller, const TableDef &table)
{
    ParsedQuery query;
    QueryEngine engine(m_store, caller);
    if (auto err = parseQuery(request.queryItems(), query))
        return errorReply(*err, caller);
    if (auto err = engine.resolve(table, query))
        return errorReply(*err, caller);
    const QList<QJsonObject> matched =
        engine.match(table, m_store.rows(table.name), query.resources.value(QString()).filters);
    Transaction tx(m_store);
    QList<QJsonObject> removed;
    for (const auto &row : matched) {
        if (!m_store.allows(caller, table, QStringLiteral("select"), row))
            continue;
        if (!m_store.allows(caller, table, QStringLiteral("delete"), row)) {
            if (table.refuseVisibleRows)
                return errorReply(refusedWrite(table), caller);
            continue;
        }
        if (auto err = m_store.remove(table.name, m_store.keyOf(table, row)))
            return errorReply(*err, caller);
        removed << row;
    }
    tx.commit();
    return written(request, caller, table, query, removed, 200);
}

HttpReply PostgrestHandler::rpc(const HttpRequest &request, const AuthContext &caller, const QString &name)
{
    QJsonObject args;
    if (request.method == QLatin1String("POST")) {
        if (!request.body.trimmed().isEmpty()) {
            QJsonParseError perr;
            const QJsonDocument doc = QJsonDocument::fromJson(request.body, &perr);
            if (perr.error != QJsonParseError::NoError || !doc.isObject())
                return errorReply(invalidBody(perr.errorString()), caller);
            args = doc.object();
        }
    } else if (request.method == QLatin1String("GET") || request.method == QLatin1String("HEAD")) {
        const Procedure *p = m_procedures.find(name);
        for (const auto &[k, v] : request.queryItems())
            if (p && p->params.contains(k))
                args.insert(k, v);
    } else {
        return errorReply(PgError::make(405, QStringLiteral("PGRST101"),
                                        QStringLiteral("Only GET and POST verbs are allowed for RPC")), caller);
    }
    const Procedure *proc = m_procedures.find(name);
    bool matches = proc != nullptr;
    if (proc) {
        for (auto it = args.begin(); it != args.end(); ++it)
            matches = matches && proc->params.contains(it.key());
        for (const auto &p : proc->params)
            matches = matches && (args.contains(p) || proc->optional.contains(p));
    }
    if (!matches) {
        QStringList keys = args.keys();
        return errorReply(PgError::make(404, QStringLiteral("PGRST202"),
                                        QStringLiteral("Could not find the function public.%1%2 in the schema cache")
                                            .arg(name, keys.isEmpty() ? QStringLiteral(" without parameters")
                                                                      : QLatin1Char('(') + keys.join(QStringLiteral(", ")) + QLatin1Char(')')),
                                        QStringLiteral("Searched for the function public.%1 with parameter%2 or with a single unnamed json/jsonb parameter, but no matches were found in the schema cache.")
                                            .arg(name, keys.isEmpty() ? QStringLiteral("s") : QStringLiteral("s ") + keys.join(QStringLiteral(", ")))),
                          caller);
    }
    if (!proc->anonymous && !caller.isUser() && !caller.isService())
        return errorReply(PgError::make(401, QStringLiteral("42501"),
                                        QStringLiteral("permission denied for function %1").arg(name)), caller);
    RpcContext ctx{m_store, m_auth, caller};
    RpcResult result;
    {
        Transaction tx(m_store);
        if (auto err = proc->body(ctx, args, result))
            return errorReply(*err, caller);
        tx.commit();
    }
    if (result.table.isEmpty() && proc->returns.isEmpty()) {
        if (wantsObject(request) && !result.value.isObject())
            return rowsReply(request, result.value.isArray() ? result.value.toArray() : QJsonArray{result.value}, 200);
        return HttpReply::json(200, result.value);
    }
    // Rows of a table, or of the procedure's own shape: the query string selects, filters, orders and pages
    // them like a table read.
    TableDef ownRows;
    ownRows.name = name;
    ownRows.columns = proc->returns;
    const TableDef *table = proc->returns.isEmpty() ? m_store.table(result.table) : &ownRows;
    ParsedQuery query;
    QueryEngine engine(m_store, caller);
    if (auto err = parseQuery(request.queryItems(), query, proc->params))
        return errorReply(*err, caller);
    if (auto err = engine.resolve(*table, query))
        return errorReply(*err, caller);
    const QList<QJsonObject> all = engine.filter(*table, result.rows, query, false);
    const ResourceParams root = query.resources.value(QString());
    QJsonArray out;
    for (const auto &row : page(all, root.offset, root.limit))
        out.append(engine.project(*table, row, query));
    return rowsReply(request, out, 200);
}

} // namespace kv::devbackend
