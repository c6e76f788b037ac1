/*
 * Turns the JSON description of the database into table definitions and answers lookups on them.
 * Schema::load() reads each table with its columns, keys and row rules, fills in the names and
 * defaults that were left out, and checks the foreign keys once all the tables are known. The
 * small parsers before it accept the short and the long spellings of lists and rules.
 */
#include "schema.h"

#include <QJsonArray>

namespace kv::devbackend {

// Types without an entry keep their own name: "uuid" stays "uuid", while "int[]" becomes "_int4".
QString ColumnDef::pgTypeName() const
{
    static const QHash<QString, QString> names{
        {QStringLiteral("int"), QStringLiteral("int4")},     {QStringLiteral("bigint"), QStringLiteral("int8")},
        {QStringLiteral("float"), QStringLiteral("float8")}, {QStringLiteral("text[]"), QStringLiteral("_text")},
        {QStringLiteral("uuid[]"), QStringLiteral("_uuid")}, {QStringLiteral("int[]"), QStringLiteral("_int4")},
    };
    return names.value(type, type);
}

// The pointer leads into `columns`, so it is good only while that list is unchanged; null means
// there is no such column.
const ColumnDef *TableDef::column(const QString &name) const
{
    for (const auto &c : columns)
        if (c.name == name)
            return &c;
    return nullptr;
}

QStringList TableDef::columnNames() const
{
    QStringList names;
    for (const auto &c : columns)
        names << c.name;
    return names;
}

// Sorted copies are compared, so the order of columns does not matter but the set must match
// exactly: with a key on (a, b), the list (b, a) is unique, while (a) and (a, b, c) are not.
bool TableDef::isUnique(const QStringList &cols) const
{
    QStringList wanted = cols;
    wanted.sort();
    for (const auto &u : uniques) {
        QStringList have = u.columns;
        have.sort();
        if (have == wanted)
            return true;
    }
    return false;
}

const TableDef *Schema::table(const QString &name) const
{
    for (const auto &t : tables)
        if (t.name == name)
            return &t;
    return nullptr;
}

namespace {
// A lone string becomes a list of one, an array gives its elements, and a missing value gives an
// empty list.
QStringList toStringList(const QJsonValue &v)
{
    QStringList out;
    if (v.isString())
        out << v.toString();
    for (const auto &e : v.toArray())
        out << e.toString();
    return out;
}

// A plain string is an alternative with one atom; an object can hold several atoms and a column
// limit. Thus ["admin", {"when": ["owner:id"], "columns": ["name"]}] gives two alternatives, the
// second good for changes to "name" alone.
QList<RuleAlternative> parseRule(const QJsonValue &v)
{
    QList<RuleAlternative> alts;
    for (const auto &e : v.toArray()) {
        RuleAlternative alt;
        if (e.isString()) {
            alt.atoms << e.toString();
        } else {
            const QJsonObject o = e.toObject();
            alt.atoms = toStringList(o.value(QStringLiteral("when")));
            alt.columns = toStringList(o.value(QStringLiteral("columns")));
        }
        alts << alt;
    }
    return alts;
}
} // namespace

bool Schema::load(const QJsonObject &json, QString *error)
{
    // The tables are cleared before anything is parsed, so a failed load leaves this object partly
    // filled. TableStore::load() therefore parses into a temporary schema first.
    tables.clear();
    const QJsonObject membership = json.value(QStringLiteral("membership")).toObject();
    if (!membership.isEmpty()) {
        membershipTable = membership.value(QStringLiteral("table")).toString(membershipTable);
        membershipGroupColumn = membership.value(QStringLiteral("group_column")).toString(membershipGroupColumn);
        membershipUserColumn = membership.value(QStringLiteral("user_column")).toString(membershipUserColumn);
    }
    fixedColumns = toStringList(json.value(QStringLiteral("fixed_columns")));
    for (const auto &tv : json.value(QStringLiteral("tables")).toArray()) {
        const QJsonObject t = tv.toObject();
        TableDef def;
        def.name = t.value(QStringLiteral("name")).toString();
        for (const auto &cv : t.value(QStringLiteral("columns")).toArray()) {
            const QJsonObject c = cv.toObject();
            ColumnDef col;
            col.name = c.value(QStringLiteral("name")).toString();
            col.type = c.value(QStringLiteral("type")).toString(QStringLiteral("text"));
            col.notNull = c.value(QStringLiteral("not_null")).toBool();
            col.defaultValue = c.value(QStringLiteral("default"));
            col.allowed = toStringList(c.value(QStringLiteral("check_in")));
            col.maxBytes = c.value(QStringLiteral("max_bytes")).toInteger(-1);
            def.columns << col;
        }
        def.primaryKey = toStringList(t.value(QStringLiteral("primary_key")));
        // The key is entered as a unique constraint too, which is how TableStore::checkRow() comes
        // to enforce it.
        if (!def.primaryKey.isEmpty())
            def.uniques << UniqueKey{def.name + QStringLiteral("_pkey"), def.primaryKey};
        for (const auto &uv : t.value(QStringLiteral("unique")).toArray()) {
            const QStringList cols = toStringList(uv);
            // A unique list ["a", "b"] on table "t" is named "t_a_b_key", the way PostgreSQL names
            // such constraints.
            def.uniques << UniqueKey{def.name + QLatin1Char('_') + cols.join(QLatin1Char('_')) + QStringLiteral("_key"),
                                     cols};
        }
        for (const auto &fv : t.value(QStringLiteral("foreign_keys")).toArray()) {
            const QJsonObject f = fv.toObject();
            ForeignKey fk;
            fk.columns = toStringList(f.value(QStringLiteral("columns")));
            fk.refTable = f.value(QStringLiteral("references")).toString();
            fk.refColumns = toStringList(f.value(QStringLiteral("ref_columns")));
            // The fallback is a single column, so a foreign key over two columns has to spell out
            // its "ref_columns" or the count check at the end refuses it.
            if (fk.refColumns.isEmpty())
                fk.refColumns << QStringLiteral("id");
            fk.name = f.value(QStringLiteral("name")).toString(def.name + QLatin1Char('_')
                                                               + fk.columns.join(QLatin1Char('_')) + QStringLiteral("_fkey"));
            fk.onDelete = f.value(QStringLiteral("on_delete")).toString(QStringLiteral("restrict"));
            def.foreignKeys << fk;
        }
        const QJsonObject rules = t.value(QStringLiteral("rules")).toObject();
        for (auto it = rules.begin(); it != rules.end(); ++it)
            def.rules.insert(it.key(), parseRule(it.value()));
        def.refuseVisibleRows = t.value(QStringLiteral("refuse_visible_rows")).toBool();
        if (def.name.isEmpty() || def.columns.isEmpty()) {
            *error = QStringLiteral("schema: a table without name or columns");
            return false;
        }
        tables << def;
    }
    // This waits until all the tables are read, so a foreign key may point at its own table or at
    // one declared later.
    for (const auto &t : tables) {
        for (const auto &fk : t.foreignKeys) {
            const TableDef *ref = table(fk.refTable);
            if (!ref || fk.columns.size() != fk.refColumns.size()) {
                *error = QStringLiteral("schema: foreign key %1 names an unknown table or columns").arg(fk.name);
                return false;
            }
        }
    }
    return true;
}

} // namespace kv::devbackend
