/*
 * A list model over maps, where a role number is simply an offset into m_roles and the role's name
 * is the key into the row's map. data and roleNames must use the same offset, or views would read
 * the wrong column.
 */
#include "features/documents/share/sheet_rows.h"

namespace kv {

SheetRows::SheetRows(QList<QByteArray> roles, QObject *parent) : QAbstractListModel(parent), m_roles(std::move(roles)) {}

int SheetRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SheetRows::data(const QModelIndex &index, int role) const
{
    // Inverse of roleNames: the first role is Qt::UserRole + 1, so Qt::UserRole + 2 gives key 1.
    // Built-in roles such as Qt::DisplayRole come out negative and yield an empty value.
    const int key = role - Qt::UserRole - 1;
    if (!index.isValid() || index.row() >= m_rows.size() || key < 0 || key >= m_roles.size())
        return {};
    return m_rows.at(index.row()).value(QString::fromLatin1(m_roles.at(key)));
}

QHash<int, QByteArray> SheetRows::roleNames() const
{
    QHash<int, QByteArray> out;
    for (int i = 0; i < m_roles.size(); ++i)
        out.insert(Qt::UserRole + 1 + i, m_roles.at(i));
    return out;
}

void SheetRows::setRows(QList<QVariantMap> rows)
{
    // Each half is skipped when empty, since a range from 0 to -1 is not valid for the begin
    // calls.
    if (!m_rows.isEmpty()) {
        beginRemoveRows({}, 0, int(m_rows.size()) - 1);
        m_rows.clear();
        endRemoveRows();
    }
    if (!rows.isEmpty()) {
        beginInsertRows({}, 0, int(rows.size()) - 1);
        m_rows = std::move(rows);
        endInsertRows();
    }
}

// Merges the values into the row: keys not given keep what they had.
void SheetRows::setRow(int row, const QVariantMap &values)
{
    if (row < 0 || row >= m_rows.size())
        return;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m_rows[row].insert(it.key(), it.value());
    Q_EMIT dataChanged(index(row), index(row));
}

void SheetRows::removeAt(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

int SheetRows::find(const QByteArray &key, const QVariant &value) const
{
    const QString k = QString::fromLatin1(key);
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).value(k) == value)
            return i;
    return -1;
}

} // namespace kv
