#pragma once

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

namespace kv::devbackend {

struct ColumnDef
{
    QString name;
    QString type;          // uuid, text, int, bigint, float, numeric, bool, timestamptz, date, jsonb, text[], uuid[], int[]
    bool notNull = false;
    QJsonValue defaultValue = QJsonValue::Undefined; // "gen_random_uuid()", "now()" or a literal JSON value
    QStringList allowed;   // check constraint: the value must be one of these
    qsizetype maxBytes = -1; // check constraint: a text value is at most this long in UTF-8 (-1: any)
    QString pgTypeName() const; // as the change feed reports it (int4, _text, ...)
    bool isArray() const { return type.endsWith(QLatin1String("[]")); }
    QString elementType() const { return isArray() ? type.chopped(2) : type; }
};

struct ForeignKey
{
    QString name;          // constraint name, e.g. "messages_sender_id_fkey"
    QStringList columns;
    QString refTable;
    QStringList refColumns;
    QString onDelete;      // "cascade", "set null" or "restrict"
};

struct UniqueKey
{
    QString name;
    QStringList columns;
};

// One alternative of a row rule: every atom must hold ("anyone", "authenticated", "admin", "none",
// "owner:<col>", "member:<col>", "group_admin:<col>", "check:<name>"); `columns`, when set, limits which columns an update may change.
struct RuleAlternative
{
    QStringList atoms;
    QStringList columns;
};

struct TableDef
{
    QString name;
    QList<ColumnDef> columns;
    QStringList primaryKey;
    QList<UniqueKey> uniques; // the primary key first, as "<table>_pkey"
    QList<ForeignKey> foreignKeys;
    QHash<QString, QList<RuleAlternative>> rules; // by operation: select, insert, update, delete
    // An update or delete of a row the caller may read but not change answers 42501 instead of skipping it.
    bool refuseVisibleRows = false;

    const ColumnDef *column(const QString &name) const;
    QStringList columnNames() const;
    bool isUnique(const QStringList &cols) const;
};

// Tables in declaration order (seed rows load in this order, so referenced tables come first).
struct Schema
{
    QList<TableDef> tables;
    // The table that says who belongs to which group ("member:<col>" rules look here).
    QString membershipTable = QStringLiteral("group_members");
    QString membershipGroupColumn = QStringLiteral("group_id");
    QString membershipUserColumn = QStringLiteral("user_id");
    // Columns that say whose a row is, where it belongs and when it was made: a caller who is neither an
    // administrator nor the service role never changes them, and leaves the server-filled ones (those with
    // a default) to the server on insert.
    QStringList fixedColumns;

    const TableDef *table(const QString &name) const;
    bool load(const QJsonObject &json, QString *error);
};

} // namespace kv::devbackend
