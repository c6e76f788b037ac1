#pragma once

#include "auth_context.h"
#include "pg_error.h"
#include "schema.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>

#include <functional>

namespace kv::devbackend {

// One committed row change, as the change feed publishes it.
struct ChangeEvent
{
    QString type; // "INSERT", "UPDATE" or "DELETE"
    QString table;
    QJsonObject record;
    QJsonObject oldRecord;
    QString commitTimestamp;
};

// The database: tables held in memory, with defaults, not-null / check / unique / foreign-key constraints
// (cascades included), row rules, triggers and a change feed. Writes run inside a transaction; events are
// emitted only when the outermost transaction commits.
class TableStore : public QObject
{
    Q_OBJECT

public:
    // A trigger may change the new row (before) or write other rows (after). `op` is INSERT, UPDATE or DELETE.
    using Trigger = std::function<MaybeError(TableStore &store, const QString &op, QJsonObject &row,
                                             const QJsonObject &oldRow)>;

    bool load(const QJsonObject &schema, const QJsonObject &seedTables, QString *error);

    const Schema &schema() const { return m_schema; }
    const TableDef *table(const QString &name) const { return m_schema.table(name); }
    const QList<QJsonObject> &rows(const QString &table) const;

    // Judges a row as it is about to be written (defaults filled, before-triggers run), against the row it
    // replaces (empty for an insert); an error stops the write before anything is kept.
    using RowCheck = std::function<MaybeError(const QJsonObject &row, const QJsonObject &oldRow)>;

    // Writes without row rules (the caller applies them through `check`). `stored` receives the row as kept.
    MaybeError insert(const QString &table, const QJsonObject &values, QJsonObject *stored = nullptr,
                      bool useDefaultsForMissing = true, const RowCheck &check = {});
    MaybeError update(const QString &table, const QJsonObject &key, const QJsonObject &patch,
                      QJsonObject *stored = nullptr, const RowCheck &check = {});
    MaybeError remove(const QString &table, const QJsonObject &key);

    // The primary-key values of a row.
    QJsonObject keyOf(const TableDef &table, const QJsonObject &row) const;
    const QJsonObject *find(const QString &table, const QJsonObject &key) const;

    void addBeforeTrigger(const QString &table, Trigger trigger);
    void addAfterTrigger(const QString &table, Trigger trigger);

    // A named test that row rules use as the atom "check:<name>": whether the caller may have this row.
    using RuleCheck = std::function<bool(const TableStore &store, const AuthContext &caller, const QJsonObject &row)>;
    void addRuleCheck(const QString &name, RuleCheck check);

    // A test of what an update does to a row (the row it leaves against the one it had), for rules that
    // depend on both, as "a like names only the caller": every one registered for the table must hold.
    using ChangeCheck = std::function<bool(const TableStore &store, const AuthContext &caller, const QJsonObject &row,
                                           const QJsonObject &oldRow)>;
    void addChangeCheck(const QString &table, ChangeCheck check);
    bool allowsChange(const AuthContext &auth, const TableDef &table, const QJsonObject &row, const QJsonObject &oldRow) const;

    // Row rules. `changed` lists the columns an update sets.
    bool allows(const AuthContext &auth, const TableDef &table, const QString &operation, const QJsonObject &row,
                const QStringList &changed = {}) const;
    bool isAdmin(const QString &uid) const;
    bool isMember(const QJsonValue &groupId, const QString &uid) const;
    // The caller's membership of the group has the role "admin".
    bool isGroupAdmin(const QJsonValue &groupId, const QString &uid) const;
    // The value at the end of a column path: "group_id" is the row's own column, "message_id.group_id"
    // follows the foreign key of message_id to the row it names and takes that row's group_id. Null when a
    // step finds nothing.
    QJsonValue follow(const TableDef &table, const QJsonObject &row, const QString &path) const;

    void begin();
    void commit();
    void rollback();

Q_SIGNALS:
    void changed(const kv::devbackend::ChangeEvent &event);

private:
    MaybeError checkRow(const TableDef &def, const QJsonObject &row, const QJsonObject *self) const;
    MaybeError removeAt(const TableDef &def, qsizetype index);
    qsizetype indexOf(const TableDef &def, const QJsonObject &key) const;
    // The row whose primary key holds the values of `cols` in `row` (named by the primary key's order),
    // through an index kept per table; -1 when none.
    qsizetype indexOfKey(const TableDef &def, const QStringList &cols, const QJsonObject &row) const;
    void forgetKeyIndex(const QString &table) { m_keyIndex.remove(table); }
    MaybeError runTriggers(const QHash<QString, QList<Trigger>> &triggers, const QString &table, const QString &op,
                           QJsonObject &row, const QJsonObject &oldRow);
    void queue(const QString &type, const QString &table, const QJsonObject &record, const QJsonObject &old);

    Schema m_schema;
    QHash<QString, QList<QJsonObject>> m_rows;
    QHash<QString, QList<Trigger>> m_before;
    QHash<QString, QList<Trigger>> m_after;
    QHash<QString, RuleCheck> m_ruleChecks;
    QHash<QString, QList<ChangeCheck>> m_changeChecks;
    int m_depth = 0;
    QHash<QString, QList<QJsonObject>> m_snapshot;
    QList<ChangeEvent> m_pending;
    // Primary key text → row position, built on first use; dropped when rows move or keys change.
    mutable QHash<QString, QHash<QString, qsizetype>> m_keyIndex;
};

// Runs a block of writes as one transaction: rolled back unless commit() is called.
class Transaction
{
public:
    explicit Transaction(TableStore &store) : m_store(store) { m_store.begin(); }
    ~Transaction()
    {
        if (!m_done)
            m_store.rollback();
    }
    void commit()
    {
        m_done = true;
        m_store.commit();
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    TableStore &m_store;
    bool m_done = false;
};

} // namespace kv::devbackend
