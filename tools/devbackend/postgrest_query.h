#pragma once

#include "auth_context.h"
#include "json_path.h"
#include "pg_error.h"
#include "schema.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv::devbackend {

class TableStore;

// A column reference, with an optional JSON path ("metadata->>kind").
struct ColumnRef
{
    QString column;
    JsonPath jsonPath;
    bool jsonAsText = false;
    QString display() const;
};

// How an embedded resource hangs off its parent.
struct Relation
{
    const TableDef *child = nullptr;
    QStringList parentColumns;
    QStringList childColumns;
    bool toOne = false;
};

struct SelectItem
{
    enum class Kind { Star, Column, Embed };
    Kind kind = Kind::Column;
    QString alias;
    ColumnRef ref;     // Column
    QString cast;      // Column: "::text" and friends
    QString name;      // Embed: table, constraint or column name as written
    QStringList hints; // Embed: "!hint" parts other than inner/left
    bool inner = false;
    QList<SelectItem> children;
    Relation relation; // set when resolved
    QString outputName() const;
};

struct Condition
{
    enum class Kind { Leaf, And, Or };
    Kind kind = Kind::Leaf;
    bool negate = false;
    ColumnRef ref;
    QString op;
    QString operand;
    QStringList list; // in.(...)
    QList<Condition> children;
};

struct OrderTerm
{
    ColumnRef ref;
    bool desc = false;
    int nulls = 0; // 0: Postgres default, 1: first, 2: last
};

// Filters, order and paging of one resource: the root ("") or an embedded path ("profiles", "a.b").
struct ResourceParams
{
    QList<Condition> filters;
    QList<OrderTerm> order;
    std::optional<qint64> limit;
    std::optional<qint64> offset;
};

struct ParsedQuery
{
    QList<SelectItem> select; // empty: "*"
    QHash<QString, ResourceParams> resources;
    QString onConflict;
    QStringList columns;
};

// Reads the query string (already split into exactly percent-decoded pairs). Keys listed in `skip` are ignored
// (the named arguments of a procedure called with GET).
MaybeError parseQuery(const QList<QPair<QString, QString>> &params, ParsedQuery &out, const QStringList &skip = {});

// Evaluates queries against the store for one caller, with the caller's row rules.
class QueryEngine
{
public:
    QueryEngine(const TableStore &store, const AuthContext &auth) : m_store(store), m_auth(auth) {}

    // Checks columns, operands and relationships against the schema; fills the relations in.
    MaybeError resolve(const TableDef &table, ParsedQuery &query) const;

    // Readable rows of `rows` that pass the root filters and the inner embeds, ordered (not paged).
    QList<QJsonObject> filter(const TableDef &table, const QList<QJsonObject> &rows, const ParsedQuery &query,
                              bool applyReadRule = true) const;
    // Rows matching the root filters only (for update and delete).
    QList<QJsonObject> match(const TableDef &table, const QList<QJsonObject> &rows, const QList<Condition> &conditions) const;

    QJsonObject project(const TableDef &table, const QJsonObject &row, const ParsedQuery &query) const;

private:
    MaybeError resolveItems(const TableDef &table, QList<SelectItem> &items, const QString &path,
                            QStringList &paths) const;
    MaybeError checkConditions(const TableDef &table, const QList<Condition> &conditions) const;
    std::optional<bool> eval(const TableDef &table, const QJsonObject &row, const Condition &c) const;
    bool passesInner(const QList<SelectItem> &items, const QJsonObject &row, const QString &path,
                     const ParsedQuery &query) const;
    QList<QJsonObject> embedRows(const SelectItem &embed, const QJsonObject &parent, const QString &path,
                                 const ParsedQuery &query) const;
    QJsonObject projectItems(const TableDef &table, const QList<SelectItem> &items, const QJsonObject &row,
                             const QString &path, const ParsedQuery &query) const;
    void sortRows(const TableDef &table, QList<QJsonObject> &rows, const QList<OrderTerm> &order) const;

    const TableStore &m_store;
    AuthContext m_auth;
};

// Applies limit/offset to a list.
QList<QJsonObject> page(const QList<QJsonObject> &rows, std::optional<qint64> offset, std::optional<qint64> limit);

// The value a column reference picks out of a row.
QJsonValue pickValue(const QJsonObject &row, const ColumnRef &ref);

} // namespace kv::devbackend
