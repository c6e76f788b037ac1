/*
 * Keeps the tables as lists of JSON rows in memory and enforces defaults, triggers, constraints,
 * foreign keys and row rules on them, with errors in PostgreSQL's terms. insert(), update() and
 * remove() each work inside a Transaction; those started by a cascade nest in the outer one, and
 * change events wait for the outermost commit. The primary-key index is a cache from key text to
 * row position, built when first needed and dropped when positions or keys change. load() has to
 * run first, since the other operations look tables up in the schema it sets.
 */
#include "table_store.h"

#include "column_values.h"
#include "iso_time.h"

#include <QJsonArray>
#include <QUuid>

namespace kv::devbackend {

namespace {
QString keyText(const QStringList &cols, const QJsonObject &row)
{
    QStringList values;
    for (const auto &c : cols)
        values << valueAsText(row.value(c));
    return QStringLiteral("Key (%1)=(%2)").arg(cols.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

// Columns are paired by position, so both lists need the same length. A null or missing value
// equals nothing, not even another null, as in SQL.
bool sameValues(const QStringList &colsA, const QJsonObject &a, const QStringList &colsB, const QJsonObject &b)
{
    for (qsizetype i = 0; i < colsA.size(); ++i) {
        const QJsonValue x = a.value(colsA[i]), y = b.value(colsB[i]);
        if (x.isNull() || x.isUndefined() || x != y)
            return false;
    }
    return true;
}

// The values of `cols` as one text, for the key index (JSON texts cannot hold the separator unescaped).
QString indexText(const QStringList &cols, const QJsonObject &row)
{
    QString text;
    for (const auto &c : cols) {
        const QJsonValue v = row.value(c);
        text += v.isString() ? v.toString() : valueAsText(v);
        // The separator follows each value, so that ("ab", "c") and ("a", "bc") get different
        // texts.
        text += QChar(0x1f);
    }
    return text;
}

// A missing column counts as null. checkRow() uses this to skip a unique or foreign key as soon as
// one of its columns is null.
bool anyNull(const QStringList &cols, const QJsonObject &row)
{
    for (const auto &c : cols) {
        const QJsonValue v = row.value(c);
        if (v.isNull() || v.isUndefined())
            return true;
    }
    return false;
}
} // namespace

bool TableStore::load(const QJsonObject &schema, const QJsonObject &seedTables, QString *error)
{
    // Parsing into a temporary means that a faulty schema leaves the current schema and rows as
    // they were.
    Schema parsed;
    if (!parsed.load(schema, error))
        return false;
    m_schema = parsed;
    m_rows.clear();
    m_keyIndex.clear();
    m_pending.clear();
    m_depth = 0;
    // The snapshot is taken after the rows were cleared, so rolling back from here gives empty
    // tables, not the data from before the load. The open transaction also holds back the events
    // of the inserts below.
    Transaction tx(*this);
    for (const auto &t : m_schema.tables) {
        m_rows.insert(t.name, {});
        for (const auto &rv : seedTables.value(t.name).toArray()) {
            // Seed rows take the normal path with its triggers and checks, so a row they refer to
            // must already be loaded.
            if (auto err = insert(t.name, rv.toObject())) {
                *error = QStringLiteral("seed: table %1: %2 %3").arg(t.name, err->message, valueAsText(err->details));
                return false;
            }
        }
    }
    // Data loaded afresh is no change that anyone listening is told of: no seed row goes out as an insert.
    m_pending.clear();
    tx.commit();
    return true;
}

// An unknown table reads as an empty one. The reference is to the live list, so copy whatever has
// to outlast a write to that table.
const QList<QJsonObject> &TableStore::rows(const QString &table) const
{
    static const QList<QJsonObject> none;
    const auto it = m_rows.constFind(table);
    return it == m_rows.cend() ? none : *it;
}

void TableStore::addBeforeTrigger(const QString &table, Trigger trigger)
{
    m_before[table].append(std::move(trigger));
}

void TableStore::addAfterTrigger(const QString &table, Trigger trigger)
{
    m_after[table].append(std::move(trigger));
}

// Registering a name again replaces its check, whereas triggers and change checks pile up and run
// in the order they were added.
void TableStore::addRuleCheck(const QString &name, RuleCheck check)
{
    m_ruleChecks.insert(name, std::move(check));
}

void TableStore::addChangeCheck(const QString &table, ChangeCheck check)
{
    m_changeChecks[table].append(std::move(check));
}

// Every check registered for the table must agree, and a table without any lets the change
// through. The service role is not asked.
bool TableStore::allowsChange(const AuthContext &auth, const TableDef &table, const QJsonObject &row,
                              const QJsonObject &oldRow) const
{
    if (auth.isService())
        return true;
    for (const ChangeCheck &check : m_changeChecks.value(table.name))
        if (!check(*this, auth, row, oldRow))
            return false;
    return true;
}

void TableStore::begin()
{
    // Only the outermost level takes a snapshot; nested ones just count. The copy is cheap because
    // Qt containers share their data until one side is written to.
    if (m_depth++ == 0) {
        m_snapshot = m_rows;
        m_pending.clear();
    }
}

void TableStore::commit()
{
    // A nested commit only lowers the count: going from 2 to 1 returns here, and going from 1 to 0
    // carries on and sends the events.
    if (m_depth == 0 || --m_depth > 0)
        return;
    m_snapshot.clear();
    // The list is moved out before anything is emitted. A listener that writes to the store starts
    // a new transaction, and begin() clears m_pending, which would otherwise disturb this loop.
    const QList<ChangeEvent> events = std::exchange(m_pending, {});
    for (const auto &e : events)
        Q_EMIT changed(e);
}

// Undoes everything back to the outermost begin(), whatever the depth. The levels further out then
// find a depth of 0, where commit() and rollback() do nothing.
void TableStore::rollback()
{
    if (m_depth == 0)
        return;
    m_depth = 0;
    m_rows = m_snapshot;
    m_snapshot.clear();
    // The index may hold positions of rows that have just been undone, so it is built afresh on
    // the next lookup.
    m_keyIndex.clear();
    m_pending.clear();
}

void TableStore::queue(const QString &type, const QString &table, const QJsonObject &record, const QJsonObject &old)
{
    // The event carries the time of the change itself, not the time of the commit that sends it.
    ChangeEvent e{type, table, record, old, nowTimestamp()};
    if (m_depth == 0)
        Q_EMIT changed(e);
    else
        m_pending.append(e);
}

QJsonObject TableStore::keyOf(const TableDef &table, const QJsonObject &row) const
{
    QJsonObject key;
    for (const auto &c : table.primaryKey)
        key.insert(c, row.value(c));
    return key;
}

// `cols` names the columns to read from `row`, which need not be the primary key's own names but
// must be in the same order. A foreign key on "sender_id" can thus look up its value among the
// "id" values of the table it refers to. Returns -1 when there is no such row.
qsizetype TableStore::indexOfKey(const TableDef &def, const QStringList &cols, const QJsonObject &row) const
{
    auto it = m_keyIndex.find(def.name);
    if (it == m_keyIndex.end()) {
        QHash<QString, qsizetype> index;
        const auto &list = rows(def.name);
        index.reserve(list.size());
        for (qsizetype i = 0; i < list.size(); ++i)
            index.insert(indexText(def.primaryKey, list[i]), i);
        it = m_keyIndex.insert(def.name, index);
    }
    return it->value(indexText(cols, row), -1);
}

// A key made of exactly the primary-key columns goes through the index; anything else scans for
// the first row that matches. With a primary key of (group_id, user_id), the key {group_id: g1}
// has one column instead of two, so it scans and yields the first row of g1.
qsizetype TableStore::indexOf(const TableDef &def, const QJsonObject &key) const
{
    if (!def.primaryKey.isEmpty() && key.size() == def.primaryKey.size()) {
        bool whole = true;
        for (const auto &c : def.primaryKey)
            whole = whole && key.contains(c);
        if (whole)
            return anyNull(def.primaryKey, key) ? -1 : indexOfKey(def, def.primaryKey, key);
    }
    const auto &list = rows(def.name);
    for (qsizetype i = 0; i < list.size(); ++i) {
        bool match = true;
        for (auto it = key.begin(); it != key.end() && match; ++it)
            match = list[i].value(it.key()) == it.value();
        if (match)
            return i;
    }
    return -1;
}

// Null means an unknown table or no matching row. The pointer leads into the stored list, so use
// it before the table changes again.
const QJsonObject *TableStore::find(const QString &table, const QJsonObject &key) const
{
    const TableDef *def = this->table(table);
    if (!def)
        return nullptr;
    const qsizetype i = indexOf(*def, key);
    return i < 0 ? nullptr : &m_rows[table][i];
}

// Triggers share one `row`, so a later one sees what an earlier one did to it. The first error
// stops the rest.
MaybeError TableStore::runTriggers(const QHash<QString, QList<Trigger>> &triggers, const QString &table,
                                   const QString &op, QJsonObject &row, const QJsonObject &oldRow)
{
    for (const auto &t : triggers.value(table))
        if (auto err = t(*this, op, row, oldRow))
            return err;
    return std::nullopt;
}

// Reports the first violation, going through columns, then unique keys, then foreign keys. `self`
// is the stored row about to be replaced and is recognised by its address, so it must point into
// the list and not at a copy; it is null for an insert.
MaybeError TableStore::checkRow(const TableDef &def, const QJsonObject &row, const QJsonObject *self) const
{
    for (const auto &c : def.columns) {
        const QJsonValue v = row.value(c.name);
        if (c.notNull && (v.isNull() || v.isUndefined()))
            return PgError::make(400, QStringLiteral("23502"),
                                 QStringLiteral("null value in column \"%1\" of relation \"%2\" violates not-null constraint")
                                     .arg(c.name, def.name));
        // The limit counts UTF-8 bytes, not characters: "é" takes 2 bytes and fails a limit of 1.
        if (c.maxBytes >= 0 && v.isString() && v.toString().toUtf8().size() > c.maxBytes)
            return PgError::make(400, QStringLiteral("23514"),
                                 QStringLiteral("new row for relation \"%1\" violates check constraint \"%1_%2_check\"")
                                     .arg(def.name, c.name),
                                 QStringLiteral("The value of \"%1\" is longer than %2 bytes.").arg(c.name).arg(c.maxBytes));
        if (!c.allowed.isEmpty() && v.isString() && !c.allowed.contains(v.toString()))
            return PgError::make(400, QStringLiteral("23514"),
                                 QStringLiteral("new row for relation \"%1\" violates check constraint \"%1_%2_check\"")
                                     .arg(def.name, c.name));
    }
    for (const auto &u : def.uniques) {
        if (anyNull(u.columns, row))
            continue;
        if (u.columns == def.primaryKey) {
            // The primary key is looked up in the index, while other unique keys need a scan of
            // the whole table. On an update the row finds itself here, which is no conflict.
            const qsizetype at = indexOfKey(def, u.columns, row);
            if (at >= 0 && (!self || &rows(def.name)[at] != self))
                return PgError::make(409, QStringLiteral("23505"),
                                     QStringLiteral("duplicate key value violates unique constraint \"%1\"").arg(u.name),
                                     QString(keyText(u.columns, row) + QStringLiteral(" already exists.")));
            continue;
        }
        for (const auto &other : rows(def.name)) {
            if (self && &other == self)
                continue;
            if (sameValues(u.columns, row, u.columns, other))
                return PgError::make(409, QStringLiteral("23505"),
                                     QStringLiteral("duplicate key value violates unique constraint \"%1\"").arg(u.name),
                                     QString(keyText(u.columns, row) + QStringLiteral(" already exists.")));
        }
    }
    for (const auto &fk : def.foreignKeys) {
        if (anyNull(fk.columns, row))
            continue;
        bool found = false;
        const TableDef *refDef = table(fk.refTable);
        // The index serves only when the foreign key names the referenced primary key in the same
        // column order; otherwise the rows are scanned. A row being inserted is not in the list
        // yet, so it cannot satisfy a reference to itself.
        if (refDef && fk.refColumns == refDef->primaryKey)
            found = indexOfKey(*refDef, fk.columns, row) >= 0;
        else
            for (const auto &ref : rows(fk.refTable))
                if (sameValues(fk.columns, row, fk.refColumns, ref)) {
                    found = true;
                    break;
                }
        if (!found)
            return PgError::make(409, QStringLiteral("23503"),
                                 QStringLiteral("insert or update on table \"%1\" violates foreign key constraint \"%2\"")
                                     .arg(def.name, fk.name),
                                 QString(keyText(fk.columns, row) + QStringLiteral(" is not present in table \"%1\".").arg(fk.refTable)));
    }
    return std::nullopt;
}

// Unknown columns and values that do not convert are refused before the transaction starts. After
// that the order matters: before triggers, the caller's check, constraints, storing, event, after
// triggers. `stored` is filled on success only.
MaybeError TableStore::insert(const QString &table, const QJsonObject &values, QJsonObject *stored,
                              bool useDefaultsForMissing, const RowCheck &check)
{
    const TableDef *def = this->table(table);
    if (!def)
        return PgError::make(404, QStringLiteral("42P01"), QStringLiteral("relation \"public.%1\" does not exist").arg(table));
    QJsonObject row;
    for (auto it = values.begin(); it != values.end(); ++it)
        if (!def->column(it.key()))
            return PgError::make(400, QStringLiteral("PGRST204"),
                                 QStringLiteral("Could not find the '%1' column of '%2' in the schema cache").arg(it.key(), table));
    for (const auto &c : def->columns) {
        QJsonValue v = values.value(c.name);
        // Only a column left out gets its default; an explicit null stays null and then meets the
        // not-null check. The stored row holds every column of the table, with null where nothing
        // was given.
        if (v.isUndefined()) {
            v = QJsonValue::Null;
            if (useDefaultsForMissing) {
                const QJsonValue d = c.defaultValue;
                if (d.toString() == QLatin1String("gen_random_uuid()"))
                    v = QUuid::createUuid().toString(QUuid::WithoutBraces);
                else if (d.toString() == QLatin1String("now()"))
                    v = nowTimestamp();
                else if (d.toString() == QLatin1String("auth.uid()"))
                    v = QJsonValue::Null; // the caller's id, filled in by the request handler
                else if (!d.isUndefined())
                    v = d;
            }
        }
        // Defaults are converted like given values, so a literal of the wrong kind in the schema
        // shows up here.
        if (auto err = coerceValue(c, v))
            return err;
        row.insert(c.name, v);
    }
    Transaction tx(*this);
    // Runs ahead of both checks, so that they judge the row as the triggers leave it.
    if (auto err = runTriggers(m_before, table, QStringLiteral("INSERT"), row, {}))
        return err;
    if (check)
        if (auto err = check(row, {}))
            return err;
    if (auto err = checkRow(*def, row, nullptr))
        return err;
    m_rows[table].append(row);
    // Appending moves no other row, so an index that exists is extended instead of dropped: the
    // fourth row gets position 4 - 1 = 3. If there is none yet, the next lookup builds it with
    // this row included.
    if (auto it = m_keyIndex.find(table); it != m_keyIndex.end())
        it->insert(indexText(def->primaryKey, row), m_rows[table].size() - 1);
    queue(QStringLiteral("INSERT"), table, row, {});
    // The list already has its own copy, so an edit made to `row` from here on reaches `stored`
    // but not the table.
    if (auto err = runTriggers(m_after, table, QStringLiteral("INSERT"), row, {}))
        return err;
    tx.commit();
    if (stored)
        *stored = row;
    return std::nullopt;
}

MaybeError TableStore::update(const QString &table, const QJsonObject &key, const QJsonObject &patch,
                              QJsonObject *stored, const RowCheck &check)
{
    const TableDef *def = this->table(table);
    if (!def)
        return PgError::make(404, QStringLiteral("42P01"), QStringLiteral("relation \"public.%1\" does not exist").arg(table));
    const qsizetype index = indexOf(*def, key);
    // A key that matches nothing is a success that changes nothing, and `stored` stays untouched.
    if (index < 0)
        return std::nullopt;
    // Copied because the list entry is overwritten further down, while the triggers and the event
    // still need the old values. Columns missing from the patch keep theirs.
    const QJsonObject old = m_rows[table][index];
    QJsonObject row = old;
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        const ColumnDef *c = def->column(it.key());
        if (!c)
            return PgError::make(400, QStringLiteral("PGRST204"),
                                 QStringLiteral("Could not find the '%1' column of '%2' in the schema cache").arg(it.key(), table));
        QJsonValue v = it.value();
        if (auto err = coerceValue(*c, v))
            return err;
        row.insert(it.key(), v);
    }
    Transaction tx(*this);
    if (auto err = runTriggers(m_before, table, QStringLiteral("UPDATE"), row, old))
        return err;
    if (check)
        if (auto err = check(row, old))
            return err;
    // Passes the address of the stored row, so that its own unchanged keys are not taken for
    // duplicates.
    if (auto err = checkRow(*def, row, &m_rows[table][index]))
        return err;
    // Referenced keys may not change under rows that point at them.
    for (const auto &other : m_schema.tables)
        for (const auto &fk : other.foreignKeys) {
            // Foreign keys whose referenced columns keep their values are skipped, so an ordinary
            // edit scans no other table. When they do change, one referring row is enough to
            // refuse the update, even if the foreign key says "cascade": that setting is for
            // deletes.
            if (fk.refTable != table || sameValues(fk.refColumns, old, fk.refColumns, row))
                continue;
            for (const auto &r : rows(other.name))
                if (sameValues(fk.columns, r, fk.refColumns, old))
                    return PgError::make(409, QStringLiteral("23503"),
                                         QStringLiteral("update or delete on table \"%1\" violates foreign key constraint \"%2\" on table \"%3\"")
                                             .arg(table, fk.name, other.name),
                                         QString(keyText(fk.refColumns, old) + QStringLiteral(" is still referenced from table \"%1\".").arg(other.name)));
        }
    m_rows[table][index] = row;
    // The row keeps its position, so the index goes stale only when the primary key itself
    // changes.
    if (!sameValues(def->primaryKey, old, def->primaryKey, row))
        forgetKeyIndex(table);
    queue(QStringLiteral("UPDATE"), table, row, old);
    if (auto err = runTriggers(m_after, table, QStringLiteral("UPDATE"), row, old))
        return err;
    tx.commit();
    if (stored)
        *stored = row;
    return std::nullopt;
}

// As in update(), a missing row is no error. Cascades rely on that: a row reachable through two
// foreign keys may already be gone when the second one gets to it.
MaybeError TableStore::remove(const QString &table, const QJsonObject &key)
{
    const TableDef *def = this->table(table);
    if (!def)
        return PgError::make(404, QStringLiteral("42P01"), QStringLiteral("relation \"public.%1\" does not exist").arg(table));
    const qsizetype index = indexOf(*def, key);
    if (index < 0)
        return std::nullopt;
    Transaction tx(*this);
    if (auto err = removeAt(*def, index))
        return err;
    tx.commit();
    return std::nullopt;
}

// Settles the rows that refer to this one before taking it out. `index` is good only at the start,
// since cascades and triggers may shift the list; from then on the row is known by its copy,
// `old`.
MaybeError TableStore::removeAt(const TableDef &def, qsizetype index)
{
    const QJsonObject old = m_rows[def.name][index];
    for (const auto &other : m_schema.tables) {
        for (const auto &fk : other.foreignKeys) {
            if (fk.refTable != def.name)
                continue;
            // Collect first: cascades change the list.
            QList<QJsonObject> referencing;
            for (const auto &r : rows(other.name))
                if (sameValues(fk.columns, r, fk.refColumns, old))
                    referencing << keyOf(other, r);
            for (const auto &refKey : referencing) {
                if (fk.onDelete == QLatin1String("cascade")) {
                    // Each referring row is deleted through remove(), with its own triggers,
                    // cascades and event. Deleting a group with two members therefore queues both
                    // membership deletes ahead of the group's own.
                    if (auto err = remove(other.name, refKey))
                        return err;
                } else if (fk.onDelete == QLatin1String("set null")) {
                    QJsonObject patch;
                    for (const auto &c : fk.columns)
                        patch.insert(c, QJsonValue::Null);
                    // Going through update() keeps the constraints in force: if the column is
                    // declared not null, this fails with 23502 and the whole delete fails with it.
                    if (auto err = update(other.name, refKey, patch))
                        return err;
                } else {
                    // "restrict" ends here, and so does any other value that is not one of the two
                    // above.
                    return PgError::make(409, QStringLiteral("23503"),
                                         QStringLiteral("update or delete on table \"%1\" violates foreign key constraint \"%2\" on table \"%3\"")
                                             .arg(def.name, fk.name, other.name),
                                         QString(keyText(fk.refColumns, old) + QStringLiteral(" is still referenced from table \"%1\".").arg(other.name)));
                }
            }
        }
    }
    QJsonObject row = old;
    if (auto err = runTriggers(m_before, def.name, QStringLiteral("DELETE"), row, old))
        return err;
    // The position is looked up again, because the cascades and the triggers may have moved the
    // row or already deleted it.
    const qsizetype now = indexOf(def, keyOf(def, old));
    if (now >= 0) {
        m_rows[def.name].removeAt(now);
        // Removing a row moves those behind it up by one: after position 2 goes, the row at 3 is
        // at 2, so the indexed positions no longer hold.
        forgetKeyIndex(def.name);
    }
    queue(QStringLiteral("DELETE"), def.name, {}, old);
    return runTriggers(m_after, def.name, QStringLiteral("DELETE"), row, old);
}

// Reads the role from the "profiles" rows on each call, so a changed role counts from the next
// check. Someone without a profile is no administrator.
bool TableStore::isAdmin(const QString &uid) const
{
    if (uid.isEmpty())
        return false;
    for (const auto &p : rows(QStringLiteral("profiles")))
        if (p.value(QStringLiteral("id")).toString() == uid)
            return p.value(QStringLiteral("role")).toString() == QLatin1String("admin");
    return false;
}

bool TableStore::isMember(const QJsonValue &groupId, const QString &uid) const
{
    // A group id that is not a string matches nobody. This covers the null that follow() returns
    // when a path leads nowhere.
    if (uid.isEmpty() || !groupId.isString())
        return false;
    for (const auto &m : rows(m_schema.membershipTable))
        if (m.value(m_schema.membershipGroupColumn) == groupId
            && m.value(m_schema.membershipUserColumn).toString() == uid)
            return true;
    return false;
}

// The first membership row found for the pair decides, and its "role" must be "admin".
bool TableStore::isGroupAdmin(const QJsonValue &groupId, const QString &uid) const
{
    if (uid.isEmpty() || !groupId.isString())
        return false;
    for (const auto &m : rows(m_schema.membershipTable))
        if (m.value(m_schema.membershipGroupColumn) == groupId
            && m.value(m_schema.membershipUserColumn).toString() == uid)
            return m.value(QStringLiteral("role")).toString() == QLatin1String("admin");
    return false;
}

// Walks a dotted path through foreign keys and returns the last column's value. For
// "message_id.group_id" it finds the foreign key on "message_id", loads the row it points at and
// returns that row's "group_id"; a path without a dot just reads the column. Only single-column
// foreign keys can be followed. A step with no foreign key, a null value or no matching row yields
// null.
QJsonValue TableStore::follow(const TableDef &table, const QJsonObject &row, const QString &path) const
{
    const QStringList steps = path.split(QLatin1Char('.'));
    const TableDef *def = &table;
    QJsonObject current = row;
    for (qsizetype i = 0; i + 1 < steps.size(); ++i) {
        const ForeignKey *via = nullptr;
        for (const auto &fk : def->foreignKeys)
            if (fk.columns == QStringList{steps[i]})
                via = &fk;
        const QJsonValue value = current.value(steps[i]);
        if (!via || value.isNull() || value.isUndefined())
            return QJsonValue::Null;
        const QJsonObject *next = find(via->refTable, QJsonObject{{via->refColumns.first(), value}});
        if (!next)
            return QJsonValue::Null;
        current = *next;
        def = this->table(via->refTable);
    }
    const QJsonValue value = current.value(steps.last());
    return value.isUndefined() ? QJsonValue(QJsonValue::Null) : value;
}

namespace {

// An id column holding the caller's id, or an id array containing it.
bool holdsCaller(const QJsonValue &value, const QString &uid)
{
    return value.isArray() ? value.toArray().contains(QJsonValue(uid)) : value.toString() == uid;
}

} // namespace

// One alternative that holds is enough, and within it every atom must hold. An operation with no
// entry in the rules falls back to any signed-in user, whereas an entry with an empty list lets in
// nobody but the service role.
bool TableStore::allows(const AuthContext &auth, const TableDef &table, const QString &operation,
                        const QJsonObject &row, const QStringList &changed) const
{
    if (auth.isService())
        return true;
    static const QList<RuleAlternative> fallback{RuleAlternative{{QStringLiteral("authenticated")}, {}}};
    const auto it = table.rules.constFind(operation);
    const QList<RuleAlternative> &alts = it == table.rules.cend() ? fallback : *it;
    for (const auto &alt : alts) {
        bool ok = true;
        for (const auto &atom : alt.atoms) {
            const QString kind = atom.section(QLatin1Char(':'), 0, 0);
            // Takes everything after the first colon: "owner:message_id.sender_id" splits into the
            // kind "owner" and the path "message_id.sender_id" for follow().
            const QString col = atom.section(QLatin1Char(':'), 1);
            if (kind == QLatin1String("anyone"))
                ok = true;
            else if (kind == QLatin1String("authenticated"))
                ok = auth.isUser();
            else if (kind == QLatin1String("admin"))
                ok = auth.isUser() && isAdmin(auth.uid);
            else if (kind == QLatin1String("owner"))
                ok = auth.isUser() && holdsCaller(follow(table, row, col), auth.uid);
            else if (kind == QLatin1String("member"))
                ok = auth.isUser() && isMember(follow(table, row, col), auth.uid);
            else if (kind == QLatin1String("group_admin"))
                ok = auth.isUser() && isGroupAdmin(follow(table, row, col), auth.uid);
            else if (kind == QLatin1String("check")) {
                const auto check = m_ruleChecks.constFind(col);
                // A check name that was never registered refuses, and so does an atom of an
                // unknown kind in the branch below, which is also how "none" works.
                ok = check != m_ruleChecks.cend() && (*check)(*this, auth, row);
            }
            else
                ok = false;
            if (!ok)
                break;
        }
        // A single alternative has to cover all the changed columns, as limits are not added up.
        // With columns ["title"], a change of "title" and "body" fails here and the next
        // alternative is tried.
        if (ok && !alt.columns.isEmpty())
            for (const auto &c : changed)
                if (!alt.columns.contains(c)) {
                    ok = false;
                    break;
                }
        if (ok)
            return true;
    }
    return false;
}

} // namespace kv::devbackend
