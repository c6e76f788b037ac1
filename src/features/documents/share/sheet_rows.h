#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QVariantMap>

namespace kv {

// The rows of a sharing sheet's list (permissions, a person's documents, grantable documents): each
// row a map whose keys are the model's roles. Loads replace the rows by a removal and an insert;
// single changes announce only that row.
class SheetRows : public QAbstractListModel
{
    Q_OBJECT
public:
    SheetRows(QList<QByteArray> roles, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<QVariantMap> &rows() const { return m_rows; }
    void setRows(QList<QVariantMap> rows);
    void setRow(int row, const QVariantMap &values);
    void removeAt(int row);
    // The first row whose `key` holds `value`, or -1.
    int find(const QByteArray &key, const QVariant &value) const;

private:
    QList<QByteArray> m_roles;
    QList<QVariantMap> m_rows;
};

} // namespace kv
