/*
 * Shows the employee directory as a filtered list and keeps the choice of people apart from it.
 * m_rows holds indexes into m_directory, while the selection is kept by employee id, so it
 * outlives filtering and reloads. A directory arrives through the provider listener or
 * setDirectory(), passes through replaceDirectory(), and is then narrowed by refilter() when the
 * department or query changes. selectionChanged is sent after filter and directory changes too,
 * because grantableCount and allSelected look only at visible rows.
 */
#include "features/documents/share/employee_picker_model.h"

#include "features/documents/providers/document_providers.h"
#include "features/documents/share_utils.h"

#include <algorithm>

namespace kv {

EmployeePickerModel::EmployeePickerModel(QObject *parent) : QAbstractListModel(parent) {}

void EmployeePickerModel::attach(ProviderContainer *container)
{
    // The first container stays for good; later calls do nothing, so there is never a second
    // subscription.
    if (!container || m_container)
        return;
    m_container = container;
    m_sub = container->listen<AsyncValue<QList<DirectoryEmployee>>>(directoryEmployeesProvider, [this](const auto &) { readDirectory(); });
    // Picks up the value the provider holds now, without waiting for the listener to be called.
    readDirectory();
}

void EmployeePickerModel::readDirectory()
{
    const auto value = m_container->read(directoryEmployeesProvider);
    if (!value || value->isLoading()) {
        // Loading is also the initial status, so a first read that is still loading sends no
        // signal. Rows from an earlier directory stay in place while a new one loads.
        if (m_status != Loading) {
            m_status = Loading;
            Q_EMIT statusChanged();
        }
        return;
    }
    if (value->hasError())
        return setFailed(cleanErrorMessage(value->error()->message));
    setDirectory(value->value());
}

void EmployeePickerModel::setDirectory(QList<DirectoryEmployee> employees)
{
    replaceDirectory(EmployeeDirectory(std::move(employees)));
    m_status = Loaded;
    m_error.clear();
    Q_EMIT statusChanged();
    Q_EMIT departmentsChanged();
    emitSelection();
}

void EmployeePickerModel::replaceDirectory(EmployeeDirectory directory)
{
    // A new directory: the old rows go and the new ones come.
    if (!m_rows.isEmpty()) {
        beginRemoveRows({}, 0, int(m_rows.size()) - 1);
        m_rows.clear();
        endRemoveRows();
    }
    // Swapped only while m_rows is empty: old indexes read against the new directory would show
    // the wrong person or run past its end. The current department and query then apply to the new
    // one.
    m_directory = std::move(directory);
    const QList<int> rows = m_directory.matches(m_department, m_query);
    if (!rows.isEmpty()) {
        beginInsertRows({}, 0, int(rows.size()) - 1);
        m_rows = rows;
        endInsertRows();
    }
}

// The directory is emptied as well, so no rows stand beside the error text. Selected ids are kept
// and count again once a directory loads.
void EmployeePickerModel::setFailed(const QString &error)
{
    replaceDirectory(EmployeeDirectory());
    m_status = Failed;
    m_error = error;
    Q_EMIT statusChanged();
    Q_EMIT departmentsChanged();
    emitSelection();
}

void EmployeePickerModel::setAlreadyGranted(const QStringList &ids)
{
    m_granted = QSet<QString>(ids.cbegin(), ids.cend());
    // No roles are named, which tells views that any may have changed: the grantable, granted and
    // pill values all depend on m_granted.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
    emitSelection();
}

// Replaces the selection, keeping the first of any duplicate ids. Ids are not checked against the
// directory, so this can run before it has loaded.
void EmployeePickerModel::setInitiallySelected(const QStringList &ids)
{
    m_selected.clear();
    m_selectedSet.clear();
    for (const QString &id : ids)
        if (!m_selectedSet.contains(id)) {
            m_selected.append(id);
            m_selectedSet.insert(id);
        }
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {SelectedRole});
    emitSelection();
}

int EmployeePickerModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

// Takes a directory index, as stored in m_rows, not a row number.
bool EmployeePickerModel::grantable(int employee) const
{
    return EmployeeDirectory::grantable(m_directory.employees().at(employee), m_granted);
}

QVariant EmployeePickerModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const int at = m_rows.at(index.row());
    const DirectoryEmployee &e = m_directory.employees().at(at);
    switch (role) {
    case IdRole: return e.id;
    case NameRole: return e.name;
    case DetailRole: {
        const QString department = e.department.value_or(QString());
        return department.isEmpty() ? e.employeeCode : e.employeeCode + QStringLiteral(" · ") + department;
    }
    case SelectedRole: return m_selectedSet.contains(e.id);
    case GrantableRole: return grantable(at);
    case GrantedRole: return m_granted.contains(e.id);
    case PillRole:
        // Tested before the e-mail, so a permission holder without an e-mail reads "Đã có quyền".
        if (m_granted.contains(e.id))
            return QStringLiteral("Đã có quyền");
        if (!e.hasWorkEmail && !e.hasPersonalEmail)
            return QStringLiteral("Chưa có email");
        return QString();
    default: return {};
    }
}

QHash<int, QByteArray> EmployeePickerModel::roleNames() const
{
    return {{IdRole, "employeeId"},       {NameRole, "name"},         {DetailRole, "detail"}, {SelectedRole, "selected"},
            {GrantableRole, "grantable"}, {PillRole, "pill"},         {GrantedRole, "granted"}};
}

QStringList EmployeePickerModel::departmentIds() const
{
    QStringList out;
    for (const DirectoryDepartment &d : m_directory.departments())
        out.append(d.id);
    return out;
}

QStringList EmployeePickerModel::departmentNames() const
{
    QStringList out;
    for (const DirectoryDepartment &d : m_directory.departments())
        out.append(d.name);
    return out;
}

void EmployeePickerModel::setDepartment(const QString &id)
{
    if (id == m_department)
        return;
    m_department = id;
    refilter();
    Q_EMIT filterChanged();
}

void EmployeePickerModel::setQuery(const QString &text)
{
    // Trimmed before the comparison, so typing a trailing space does not filter again.
    const QString trimmed = text.trimmed();
    if (trimmed == m_query)
        return;
    m_query = trimmed;
    refilter();
    Q_EMIT filterChanged();
}

// Example: rows 0, 2, 5 become 2, 3, 4, 5. The first pass removes row 0, leaving 2, 5; the second
// keeps 2, inserts 3 and 4 as rows 1 to 2 in one step, then meets 5. Views keep the rows that stay
// instead of being reset.
void EmployeePickerModel::refilter()
{
    const QList<int> next = m_directory.matches(m_department, m_query);
    // Both lists follow directory order: walk them together, removing the rows that go and inserting
    // those that come, each run at once.
    qsizetype i = 0;
    while (i < m_rows.size()) {
        // The binary search relies on matches() returning ascending indexes.
        if (std::binary_search(next.cbegin(), next.cend(), m_rows.at(i))) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < m_rows.size() && !std::binary_search(next.cbegin(), next.cend(), m_rows.at(end)))
            ++end;
        // i is not advanced after the removal, since the next kept row has moved into its place.
        beginRemoveRows({}, int(i), int(end - 1));
        m_rows.remove(i, end - i);
        endRemoveRows();
    }
    // What is left in m_rows now occurs in next in the same order, so a mismatch can only mean
    // missing rows, up to the next index both share.
    qsizetype at = 0;
    for (qsizetype j = 0; j < next.size();) {
        if (at < m_rows.size() && m_rows.at(at) == next.at(j)) {
            ++at;
            ++j;
            continue;
        }
        qsizetype end = j;
        while (end < next.size() && (at >= m_rows.size() || next.at(end) != m_rows.at(at)))
            ++end;
        beginInsertRows({}, int(at), int(at + end - j - 1));
        for (qsizetype k = j; k < end; ++k)
            m_rows.insert(at + (k - j), next.at(k));
        endInsertRows();
        at += end - j;
        j = end;
    }
    emitSelection();
}

int EmployeePickerModel::grantableCount() const
{
    int n = 0;
    for (int at : m_rows)
        n += grantable(at) ? 1 : 0;
    return n;
}

// False when no visible person can be chosen, so an empty result does not read as fully selected.
bool EmployeePickerModel::allSelected() const
{
    bool any = false;
    for (int at : m_rows) {
        if (!grantable(at))
            continue;
        any = true;
        if (!m_selectedSet.contains(m_directory.employees().at(at).id))
            return false;
    }
    return any;
}

QString EmployeePickerModel::doneLabel() const
{
    return m_selected.isEmpty() ? QStringLiteral("Xong")
                                : QStringLiteral("Xong · đã chọn ") + QString::number(m_selected.size()) + QStringLiteral(" người");
}

void EmployeePickerModel::emitSelection()
{
    Q_EMIT selectionChanged();
}

void EmployeePickerModel::toggle(const QString &id)
{
    const qsizetype at = m_directory.indexOf(id);
    if (at < 0 || !grantable(int(at)))
        return;
    // m_selected holds the order and m_selectedSet answers lookups; both must change together.
    if (m_selectedSet.remove(id))
        m_selected.removeOne(id);
    else {
        m_selectedSet.insert(id);
        m_selected.append(id);
    }
    // A person hidden by the filter can still be toggled, but has no row to refresh.
    const qsizetype row = m_rows.indexOf(int(at));
    if (row >= 0)
        Q_EMIT dataChanged(index(int(row)), index(int(row)), {SelectedRole});
    emitSelection();
}

void EmployeePickerModel::toggleAll()
{
    // Decided once before the loop, because the loop changes what allSelected() would answer.
    const bool deselect = allSelected();
    for (int at : m_rows) {
        if (!grantable(at))
            continue;
        const QString &id = m_directory.employees().at(at).id;
        if (deselect) {
            if (m_selectedSet.remove(id))
                m_selected.removeOne(id);
        } else if (!m_selectedSet.contains(id)) {
            m_selectedSet.insert(id);
            m_selected.append(id);
        }
    }
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {SelectedRole});
    emitSelection();
}

// Only invalidates the provider; the new value comes in through the listener set up by attach().
// Without a container nothing happens.
void EmployeePickerModel::retry()
{
    if (m_container)
        m_container->invalidate(directoryEmployeesProvider);
}

QList<DirectoryEmployee> EmployeePickerModel::chosen() const
{
    QList<DirectoryEmployee> out;
    for (const DirectoryEmployee &e : m_directory.employees())
        if (m_selectedSet.contains(e.id))
            out.append(e);
    return out;
}

} // namespace kv
