/*
 * Prepares an employee list for repeated filtering: the constructor builds the search keys and the
 * department list once, and matches() then tests only those keys. m_keys runs parallel to
 * m_employees, so index i is the same person in both. matches() returns such indexes in ascending
 * order, and they have meaning only for this directory.
 */
#include "features/documents/share/employee_directory.h"

#include <QHash>

#include <algorithm>

namespace kv {

EmployeeDirectory::EmployeeDirectory(QList<DirectoryEmployee> employees) : m_employees(std::move(employees))
{
    m_keys.reserve(m_employees.size());
    QHash<QString, QString> names;
    QList<QString> order;
    for (const DirectoryEmployee &e : m_employees) {
        const QString department = e.department.value_or(QString());
        m_keys.append(Keys{VnKey::of(e.name), e.employeeCode.toLower(), VnKey::of(department)});
        // order keeps where an id was first seen, names its latest name: D1 "Kho", D2 "Mua", D1
        // "Kho 2" gives D1 "Kho 2" and D2 "Mua". Equal names keep first-seen order through the
        // stable sort.
        if (e.departmentId && !department.isEmpty()) {
            if (!names.contains(*e.departmentId))
                order.append(*e.departmentId);
            names.insert(*e.departmentId, department);
        }
    }
    for (const QString &id : order)
        m_departments.append({id, names.value(id)});
    // Plain code-unit order, as QString's operator< compares.
    std::stable_sort(m_departments.begin(), m_departments.end(),
                     [](const DirectoryDepartment &a, const DirectoryDepartment &b) { return a.name < b.name; });
}

QList<int> EmployeeDirectory::matches(const QString &departmentId, const QString &query) const
{
    const VnQuery q = VnQuery::of(query);
    QList<int> out;
    out.reserve(m_employees.size());
    for (int i = 0; i < int(m_employees.size()); ++i) {
        const DirectoryEmployee &e = m_employees.at(i);
        // Someone without a departmentId compares as an empty id, so choosing a department hides
        // them.
        if (!departmentId.isEmpty() && e.departmentId.value_or(QString()) != departmentId)
            continue;
        const Keys &k = m_keys.at(i);
        if (!q.isEmpty() && !q.matches(k.name) && !k.code.contains(q.text) && !q.matches(k.department))
            continue;
        out.append(i);
    }
    return out;
}

bool EmployeeDirectory::grantable(const DirectoryEmployee &e, const QSet<QString> &alreadyGranted)
{
    return (e.hasWorkEmail || e.hasPersonalEmail) && !alreadyGranted.contains(e.id);
}

qsizetype EmployeeDirectory::indexOf(const QString &id) const
{
    for (qsizetype i = 0; i < m_employees.size(); ++i)
        if (m_employees.at(i).id == id)
            return i;
    return -1;
}

} // namespace kv
