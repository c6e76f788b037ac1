#pragma once

#include "features/documents/erp/erp_records.h"
#include "features/documents/providers/search_keys.h"

#include <QList>
#include <QSet>
#include <QString>

namespace kv {

// One department chip of the employee picker, made from the directory (never read from the wire).
struct DirectoryDepartment
{
    QString id;
    QString name;
    bool operator==(const DirectoryDepartment &) const = default;
};

// The ERP's employee directory prepared once per load for the picker: each employee's search keys and
// the departments. Filtering then costs one pass of prepared "contains" tests per keystroke.
class EmployeeDirectory
{
public:
    EmployeeDirectory() = default;
    explicit EmployeeDirectory(QList<DirectoryEmployee> employees);

    const QList<DirectoryEmployee> &employees() const { return m_employees; }
    // Every department id with a non-empty name (a later employee's name wins), by name in code-unit order.
    const QList<DirectoryDepartment> &departments() const { return m_departments; }
    // The employees shown for a department (empty: all) and a query (trimmed by the caller), in
    // directory order: the name or the department by vnContains rules, or the lower-cased code.
    QList<int> matches(const QString &departmentId, const QString &query) const;
    // Has an e-mail on file and holds no permission yet.
    static bool grantable(const DirectoryEmployee &e, const QSet<QString> &alreadyGranted);
    qsizetype indexOf(const QString &id) const;

private:
    struct Keys
    {
        VnKey name;
        QString code;
        VnKey department;
    };
    QList<DirectoryEmployee> m_employees;
    QList<Keys> m_keys;
    QList<DirectoryDepartment> m_departments;
};

} // namespace kv
