#include "postgrest_query.h"

#include "column_values.h"
#include "table_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>

namespace kv::devbackend {

QString ColumnRef::display() const
{
    return jsonPath.isEmpty() ? column : column + QStringLiteral("->") + jsonPath.join(u"->");
}

QString SelectItem::outputName() const
{
    if (!alias.isEmpty())
        return alias;
    if (kind == Kind::Embed)
        return name;
    return ref.jsonPath.isEmpty() ? ref.column : ref.jsonPath.last().toString();
}

QJsonValue pickValue(const QJsonObject &row, const ColumnRef &ref)
{
    QJsonValue v = row.value(ref.column);
    for (qsizetype i = 0; i < ref.jsonPath.size(); ++i) {
        const QStringView key = ref.jsonPath.at(i);
        bool isIndex = false;
        const int index = key.toInt(&isIndex);
        if (v.isArray() && isIndex)
            v = v.toArray().at(index);
        else if (v.isObject())
            v = v.toObject().value(key);
        else
            v = QJsonValue::Undefined;
        if (v.isUndefined())
            return QJsonValue::Null;
    }
    if (ref.jsonAsText && !v.isNull() && !v.isUndefined())
        return valueAsText(v);
    return v.isUndefined() ? QJsonValue(QJsonValue::Null) : v;
}

MaybeError QueryEngine::resolve(const TableDef &table, ParsedQuery &query) const
{
    QStringList paths{QString()};
    if (auto err = resolveItems(table, query.select, QString(), paths))
        return err;
    for (auto it = query.resources.begin(); it != query.resources.end(); ++it) {
        if (!paths.contains(it.key()))
            return PgError::make(400, QStringLiteral("PGRST108"),
                                 QStringLiteral("'%1' is not an embedded resource in this request").arg(it.key()),
                                 QJsonValue::Null,
                                 QStringLiteral("Verify that '%1' is included in the 'select' query parameter.").arg(it.key()));
    }
    // Filters and order of every resource, against its own table.
    std::function<MaybeError(const TableDef &, const QList<SelectItem> &, const QString &)> check =
        [&](const TableDef &def, const QList<SelectItem> &items, const QString &path) -> MaybeError {
        const ResourceParams res = query.resources.value(path);
        if (auto err = checkConditions(def, res.filters))
            return err;
        for (const auto &o : res.order)
            if (!def.column(o.ref.column))
                return PgError::make(400, QStringLiteral("42703"),
                                     QStringLiteral("column %1.%2 does not exist").arg(def.name, o.ref.column));
        for (const auto &item : items)
            if (item.kind == SelectItem::Kind::Embed) {
                const QString sub = path.isEmpty() ? item.outputName() : path + QLatin1Char('.') + item.outputName();
                if (auto err = check(*item.relation.child, item.children, sub))
                    return err;
            }
        return std::nullopt;
    };
    return check(table, query.select, QString());
}

MaybeError QueryEngine::resolveItems(const TableDef &table, QList<SelectItem> &items, const QString &path,
                                     QStringList &paths) const
{
    const Schema &schema = m_store.schema();
    for (auto &item : items) {
        if (item.kind == SelectItem::Kind::Star)
            continue;
        if (item.kind == SelectItem::Kind::Column) {
            if (!table.column(item.ref.column))
                return PgError::make(400, QStringLiteral("42703"),
                                     QStringLiteral("column %1.%2 does not exist").arg(table.name, item.ref.column));
            continue;
        }
        struct Candidate
        {
            const ForeignKey *fk;
            Relation rel;
        };
        QList<Candidate> candidates;
        const TableDef *target = schema.table(item.name);
        if (target) {
            for (const auto &fk : table.foreignKeys)
                if (fk.refTable == target->name)
                    candidates << Candidate{&fk, Relation{target, fk.columns, fk.refColumns, true}};
            for (const auto &fk : target->foreignKeys)
                if (fk.refTable == table.name)
                    candidates << Candidate{&fk, Relation{target, fk.refColumns, fk.columns, target->isUnique(fk.columns)}};
        } else {
            // Embedding through a foreign-key column or constraint name of this table.
            for (const auto &fk : table.foreignKeys)
                if (fk.name == item.name || fk.columns == QStringList{item.name})
                    candidates << Candidate{&fk, Relation{schema.table(fk.refTable), fk.columns, fk.refColumns, true}};
        }
        for (const auto &hint : item.hints) {
            QList<Candidate> kept;
            for (const auto &c : candidates)
                if (c.fk->name == hint || c.fk->columns.contains(hint) || c.fk->refColumns == QStringList{hint})
                    kept << c;
            candidates = kept;
        }
        if (candidates.isEmpty())
            return PgError::make(400, QStringLiteral("PGRST200"),
                                 QStringLiteral("Could not find a relationship between '%1' and '%2' in the schema cache")
                                     .arg(table.name, item.name),
                                 QStringLiteral("Searched for a foreign key relationship between '%1' and '%2'%3 in the schema 'public', but no matches were found.")
                                     .arg(table.name, item.name,
                                          item.hints.isEmpty() ? QString() : QStringLiteral(" using the hint '%1'").arg(item.hints.join(QLatin1Char('!')))));
        if (candidates.size() > 1) {
            QJsonArray details;
            QStringList options;
            for (const auto &c : candidates) {
                details.append(QJsonObject{{QStringLiteral("cardinality"), c.rel.toOne ? QStringLiteral("many-to-one") : QStringLiteral("one-to-many")},
                                           {QStringLiteral("relationship"), c.fk->name},
                                           {QStringLiteral("embedding"), QString(table.name + QStringLiteral(" with ") + c.rel.child->name)}});
                options << QStringLiteral("'%1!%2'").arg(item.name, c.fk->name);
            }
            return PgError::make(300, QStringLiteral("PGRST201"),
                                 QStringLiteral("Could not embed because more than one relationship was found for '%1' and '%2'")
                                     .arg(table.name, item.name),
                                 details,
                                 QStringLiteral("Try changing '%1' to one of the following: %2. Find the desired relationship in the 'details' key.")
                                     .arg(item.name, options.join(QStringLiteral(", "))));
        }
        item.relation = candidates.first().rel;
        const QString sub = path.isEmpty() ? item.outputName() : path + QLatin1Char('.') + item.outputName();
        paths << sub;
        if (auto err = resolveItems(*item.relation.child, item.children, sub, paths))
            return err;
    }
    return std::nullopt;
}

MaybeError QueryEngine::checkConditions(const TableDef &table, const QList<Condition> &conditions) const
{
    for (const auto &c : conditions) {
        if (c.kind != Condition::Kind::Leaf) {
            if (auto err = checkConditions(table, c.children))
                return err;
            continue;
        }
        const ColumnDef *col = table.column(c.ref.column);
        if (!col)
            return PgError::make(400, QStringLiteral("42703"),
                                 QStringLiteral("column %1.%2 does not exist").arg(table.name, c.ref.column));
        if (!c.ref.jsonPath.isEmpty() && col->type != QLatin1String("jsonb"))
            return PgError::make(404, QStringLiteral("42883"),
                                 QStringLiteral("operator does not exist: %1 -> unknown").arg(col->pgTypeName()));
        const bool plain = c.ref.jsonPath.isEmpty();
        QJsonValue v;
        if (c.op == QLatin1String("in")) {
            if (plain)
                for (const auto &item : c.list)
                    if (auto err = coerceText(*col, item, v))
                        return err;
        } else if (c.op == QLatin1String("cs") || c.op == QLatin1String("cd") || c.op == QLatin1String("ov")) {
            if (col->isArray()) {
                if (!parseArrayLiteral(c.operand))
                    return PgError::make(400, QStringLiteral("22P02"),
                                         QStringLiteral("malformed array literal: \"%1\"").arg(c.operand));
            } else if (col->type == QLatin1String("jsonb")) {
                if (QJsonDocument::fromJson(QByteArray("[") + c.operand.toUtf8() + "]").array().size() != 1)
                    return PgError::make(400, QStringLiteral("22P02"),
                                         QStringLiteral("invalid input syntax for type json"), c.operand);
            } else {
                return PgError::make(404, QStringLiteral("42883"),
                                     QStringLiteral("operator does not exist: %1 @> unknown").arg(col->pgTypeName()));
            }
        } else if (c.op != QLatin1String("is") && c.op != QLatin1String("like") && c.op != QLatin1String("ilike")
                   && c.op != QLatin1String("match") && c.op != QLatin1String("imatch") && plain) {
            if (auto err = coerceText(*col, c.operand, v))
                return err;
        }
    }
    return std::nullopt;
}

namespace {
QRegularExpression likePattern(const QString &pattern, bool caseInsensitive)
{
    QString re = QStringLiteral("^");
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('\\') && i + 1 < pattern.size())
            re += QRegularExpression::escape(QString(pattern[++i]));
        else if (c == QLatin1Char('%') || c == QLatin1Char('*'))
            re += QStringLiteral(".*");
        else if (c == QLatin1Char('_'))
            re += QLatin1Char('.');
        else
            re += QRegularExpression::escape(QString(c));
    }
    re += QLatin1Char('$');
    QRegularExpression::PatternOptions options = QRegularExpression::DotMatchesEverythingOption;
    if (caseInsensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(re, options);
}

std::optional<bool> notOf(std::optional<bool> v)
{
    return v ? std::optional<bool>(!*v) : std::nullopt;
}
} // namespace

std::optional<bool> QueryEngine::eval(const TableDef &table, const QJsonObject &row, const Condition &c) const
{
    std::optional<bool> result;
    if (c.kind != Condition::Kind::Leaf) {
        const bool isAnd = c.kind == Condition::Kind::And;
        bool unknown = false;
        result = isAnd;
        for (const auto &child : c.children) {
            const auto v = eval(table, row, child);
            if (!v) {
                unknown = true;
            } else if (*v != isAnd) {
                result = !isAnd;
                unknown = false;
                break;
            }
        }
        if (unknown)
            result = std::nullopt;
        return c.negate ? notOf(result) : result;
    }
    const ColumnDef *colDef = table.column(c.ref.column);
    if (!colDef)
        return std::nullopt;
    ColumnDef col = *colDef;
    if (!c.ref.jsonPath.isEmpty())
        col.type = c.ref.jsonAsText ? QStringLiteral("text") : QStringLiteral("jsonb");
    const QJsonValue value = pickValue(row, c.ref);
    const bool isNull = value.isNull() || value.isUndefined();
    const QString &op = c.op;
    if (op == QLatin1String("is")) {
        const QString v = c.operand.toLower();
        if (v == QLatin1String("null") || v == QLatin1String("unknown"))
            result = isNull;
        else if (v == QLatin1String("not_null"))
            result = !isNull;
        else
            result = !isNull && value.isBool() && value.toBool() == (v == QLatin1String("true"));
    } else if (op == QLatin1String("isdistinct")) {
        QJsonValue operand;
        if (coerceText(col, c.operand, operand))
            return std::nullopt;
        result = isNull || compareValues(col, value, operand).value_or(1) != 0;
    } else if (isNull) {
        result = std::nullopt;
    } else if (op == QLatin1String("like") || op == QLatin1String("ilike")) {
        result = likePattern(c.operand, op == QLatin1String("ilike")).match(valueAsText(value)).hasMatch();
    } else if (op == QLatin1String("match") || op == QLatin1String("imatch")) {
        const QRegularExpression re(c.operand, op == QLatin1String("imatch") ? QRegularExpression::CaseInsensitiveOption
                                                                              : QRegularExpression::NoPatternOption);
        result = re.isValid() && re.match(valueAsText(value)).hasMatch();
    } else if (op == QLatin1String("in")) {
        result = false;
        for (const auto &item : c.list) {
            QJsonValue operand;
            if (coerceText(col, item, operand))
                continue;
            if (compareValues(col, value, operand) == 0) {
                result = true;
                break;
            }
        }
    } else if (op == QLatin1String("cs") || op == QLatin1String("cd") || op == QLatin1String("ov")) {
        QJsonValue operand;
        if (col.isArray()) {
            if (coerceText(col, c.operand, operand))
                return std::nullopt;
        } else {
            operand = QJsonDocument::fromJson(QByteArray("[") + c.operand.toUtf8() + "]").array().at(0);
        }
        if (op == QLatin1String("cs")) {
            result = jsonContains(value, operand);
        } else if (op == QLatin1String("cd")) {
            result = jsonContains(operand, value);
        } else {
            result = false;
            for (const auto &e : operand.toArray())
                if (value.toArray().contains(e))
                    result = true;
        }
    } else {
        QJsonValue operand;
        if (col.type == QLatin1String("jsonb")) {
            operand = QJsonDocument::fromJson(QByteArray("[") + c.operand.toUtf8() + "]").array().at(0);
        } else if (coerceText(col, c.operand, operand)) {
            return std::nullopt;
        }
        const auto cmp = compareValues(col, value, operand);
        if (!cmp)
            result = op == QLatin1String("neq");
        else if (op == QLatin1String("eq"))
            result = *cmp == 0;
        else if (op == QLatin1String("neq"))
            result = *cmp != 0;
        else if (op == QLatin1String("gt"))
            result = *cmp > 0;
        else if (op == QLatin1String("gte"))
            result = *cmp >= 0;
        else if (op == QLatin1String("lt"))
            result = *cmp < 0;
        else if (op == QLatin1String("lte"))
            result = *cmp <= 0;
    }
    return c.negate ? notOf(result) : result;
}

void QueryEngine::sortRows(const TableDef &table, QList<QJsonObject> &rows, const QList<OrderTerm> &order) const
{
    if (order.isEmpty())
        return;
    std::stable_sort(rows.begin(), rows.end(), [&](const QJsonObject &a, const QJsonObject &b) {
        for (const auto &term : order) {
            const ColumnDef *colDef = table.column(term.ref.column);
            if (!colDef)
                continue;
            ColumnDef col = *colDef;
            if (!term.ref.jsonPath.isEmpty())
                col.type = QStringLiteral("text");
            const QJsonValue x = pickValue(a, term.ref), y = pickValue(b, term.ref);
            const bool xn = x.isNull() || x.isUndefined(), yn = y.isNull() || y.isUndefined();
            if (xn || yn) {
                if (xn && yn)
                    continue;
                // Postgres: nulls sort as if larger than every value unless told otherwise.
                const bool nullsFirst = term.nulls == 1 || (term.nulls == 0 && term.desc);
                return xn ? nullsFirst : !nullsFirst;
            }
            const int cmp = compareValues(col, x, y).value_or(0);
            if (cmp != 0)
                return term.desc ? cmp > 0 : cmp < 0;
        }
        return false;
    });
}

QList<QJsonObject> page(const QList<QJsonObject> &rows, std::optional<qint64> offset, std::optional<qint64> limit)
{
    const qint64 start = std::min<qint64>(offset.value_or(0), rows.size());
    const qint64 count = limit ? std::min<qint64>(*limit, rows.size() - start) : rows.size() - start;
    return rows.mid(start, count);
}

QList<QJsonObject> QueryEngine::match(const TableDef &table, const QList<QJsonObject> &rows,
                                      const QList<Condition> &conditions) const
{
    QList<QJsonObject> out;
    for (const auto &row : rows) {
        bool ok = true;
        for (const auto &c : conditions)
            if (eval(table, row, c) != std::optional<bool>(true)) {
                ok = false;
                break;
            }
        if (ok)
            out << row;
    }
    return out;
}

QList<QJsonObject> QueryEngine::filter(const TableDef &table, const QList<QJsonObject> &rows, const ParsedQuery &query,
                                       bool applyReadRule) const
{
    // The query's own filters first: they are cheaper than the read rule and leave few rows of a big table.
    const ResourceParams root = query.resources.value(QString());
    QList<QJsonObject> out;
    for (const auto &row : match(table, rows, root.filters))
        if ((!applyReadRule || m_store.allows(m_auth, table, QStringLiteral("select"), row))
            && passesInner(query.select, row, QString(), query))
            out << row;
    sortRows(table, out, root.order);
    return out;
}

bool QueryEngine::passesInner(const QList<SelectItem> &items, const QJsonObject &row, const QString &path,
                              const ParsedQuery &query) const
{
    for (const auto &item : items) {
        if (item.kind != SelectItem::Kind::Embed || !item.inner)
            continue;
        const QString sub = path.isEmpty() ? item.outputName() : path + QLatin1Char('.') + item.outputName();
        if (embedRows(item, row, sub, query).isEmpty())
            return false;
    }
    return true;
}

QList<QJsonObject> QueryEngine::embedRows(const SelectItem &embed, const QJsonObject &parent, const QString &path,
                                          const ParsedQuery &query) const
{
    const Relation &rel = embed.relation;
    const ResourceParams res = query.resources.value(path);
    QList<QJsonObject> out;
    for (const auto &row : m_store.rows(rel.child->name)) {
        bool linked = true;
        for (qsizetype i = 0; i < rel.parentColumns.size() && linked; ++i) {
            const QJsonValue pv = parent.value(rel.parentColumns[i]);
            linked = !pv.isNull() && !pv.isUndefined() && row.value(rel.childColumns[i]) == pv;
        }
        if (!linked || !m_store.allows(m_auth, *rel.child, QStringLiteral("select"), row))
            continue;
        bool ok = true;
        for (const auto &c : res.filters)
            if (eval(*rel.child, row, c) != std::optional<bool>(true)) {
                ok = false;
                break;
            }
        if (ok && passesInner(embed.children, row, path, query))
            out << row;
    }
    sortRows(*rel.child, out, res.order);
    return page(out, res.offset, res.limit);
}

QJsonObject QueryEngine::projectItems(const TableDef &table, const QList<SelectItem> &items, const QJsonObject &row,
                                      const QString &path, const ParsedQuery &query) const
{
    if (items.isEmpty())
        return row;
    QJsonObject out;
    for (const auto &item : items) {
        switch (item.kind) {
        case SelectItem::Kind::Star:
            for (auto it = row.begin(); it != row.end(); ++it)
                out.insert(it.key(), it.value());
            break;
        case SelectItem::Kind::Column: {
            QJsonValue v = pickValue(row, item.ref);
            if (!item.cast.isEmpty() && !v.isNull()) {
                if (item.cast == QLatin1String("text"))
                    v = valueAsText(v);
                else if (item.cast == QLatin1String("int") || item.cast == QLatin1String("integer") || item.cast == QLatin1String("bigint"))
                    v = double(qint64(valueAsText(v).toDouble()));
            }
            out.insert(item.outputName(), v);
            break;
        }
        case SelectItem::Kind::Embed: {
            const QString sub = path.isEmpty() ? item.outputName() : path + QLatin1Char('.') + item.outputName();
            const QList<QJsonObject> children = embedRows(item, row, sub, query);
            if (item.relation.toOne) {
                out.insert(item.outputName(), children.isEmpty()
                                                  ? QJsonValue(QJsonValue::Null)
                                                  : QJsonValue(projectItems(*item.relation.child, item.children,
                                                                            children.first(), sub, query)));
            } else {
                QJsonArray list;
                for (const auto &child : children)
                    list.append(projectItems(*item.relation.child, item.children, child, sub, query));
                out.insert(item.outputName(), list);
            }
            break;
        }
        }
    }
    Q_UNUSED(table);
    return out;
}

QJsonObject QueryEngine::project(const TableDef &table, const QJsonObject &row, const ParsedQuery &query) const
{
    return projectItems(table, query.select, row, QString(), query);
}

} // namespace kv::devbackend
