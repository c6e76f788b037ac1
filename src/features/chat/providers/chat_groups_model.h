#pragma once

#include "state/provider.h"

#include <QAbstractProxyModel>
#include <QList>
#include <QMetaObject>

#include <memory>
#include <vector>

namespace kv {

class AllGroupsNotifier;

// The chat list: the group list's rows of the chat types ("normal", "dm", "topic"), in the group list's
// order, with its roles. A filter that never sorts and passes the group list's changes on row by row:
// a row that moves there moves here (QSortFilterProxyModel turns every source move into a layout
// change, which a QML ListView takes as a reset), rows come and go with inserts and removals, and a row
// whose type changes comes or goes with it.
class ChatGroupsModel : public QAbstractProxyModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit ChatGroupsModel(QObject *parent = nullptr);
    ~ChatGroupsModel() override;

    // Follows `list` (null: empty), which this model keeps alive.
    void setGroupList(std::shared_ptr<AllGroupsNotifier> list);
    void setSourceModel(QAbstractItemModel *source) override;

    int count() const { return int(m_rows.size()); }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;

Q_SIGNALS:
    void countChanged();

private:
    bool accepts(int sourceRow) const;
    // The proxy row of the first shown source row at or after `sourceRow`.
    int lowerBound(int sourceRow) const;
    void rebuild();
    void rebuildAndEndReset();

    void onRowsInserted(const QModelIndex &parent, int first, int last);
    void onRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    void onRowsRemoved(const QModelIndex &parent, int first, int last);
    void onRowsAboutToBeMoved(const QModelIndex &parent, int start, int end, const QModelIndex &destination, int row);
    void onRowsMoved(const QModelIndex &parent, int start, int end, const QModelIndex &destination, int row);
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);

    std::shared_ptr<AllGroupsNotifier> m_list;
    std::vector<int> m_rows; // proxy row → source row, ascending
    bool m_moving = false;   // a move announced in onRowsAboutToBeMoved, ended in onRowsMoved
    int m_moveFrom = 0, m_moveLast = 0, m_moveTo = 0;
    QList<QMetaObject::Connection> m_connections;
};

// The chat list for views, over the container's group list; rebuilt with it. Auto-disposed.
extern const Provider<ChatGroupsModel> chatGroupsModelProvider;

} // namespace kv
