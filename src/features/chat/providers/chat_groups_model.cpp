/*
 * Shows the chat-type rows of a source list as a flat proxy model and forwards the source's
 * changes as equally small ones. Its one mapping is m_rows, the shown source rows in ascending
 * order, where a position is a proxy row; both directions of mapping and every handler rely on
 * that order for binary search. Inserts and data changes are handled after the source has changed,
 * while removals and moves take two steps, one before and one after. The second step renumbers
 * m_rows even when nothing visible changed, since later lookups use source row numbers.
 */
#include "features/chat/providers/chat_groups_model.h"

#include "features/chat/providers/all_groups_notifier.h"

#include <algorithm>

namespace kv {

ChatGroupsModel::ChatGroupsModel(QObject *parent) : QAbstractProxyModel(parent) {}

ChatGroupsModel::~ChatGroupsModel()
{
    // Cut here because the QObject destructor would do so only after m_rows and m_list are gone,
    // and the handlers use m_rows.
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
}

// Replacing m_list could destroy the old list while the base class still points to it, so
// `previous` holds it until setSourceModel() returns. A null list leaves no source and no rows.
void ChatGroupsModel::setGroupList(std::shared_ptr<AllGroupsNotifier> list)
{
    const std::shared_ptr<AllGroupsNotifier> previous = std::move(m_list); // until the source has changed
    m_list = std::move(list);
    setSourceModel(m_list.get());
}

void ChatGroupsModel::setSourceModel(QAbstractItemModel *source)
{
    beginResetModel();
    // Only this class's own connections are cut; the base class looks after those it makes itself.
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        using M = QAbstractItemModel;
        m_connections << connect(source, &M::rowsInserted, this, &ChatGroupsModel::onRowsInserted)
                      << connect(source, &M::rowsAboutToBeRemoved, this, &ChatGroupsModel::onRowsAboutToBeRemoved)
                      << connect(source, &M::rowsRemoved, this, &ChatGroupsModel::onRowsRemoved)
                      << connect(source, &M::rowsAboutToBeMoved, this, &ChatGroupsModel::onRowsAboutToBeMoved)
                      << connect(source, &M::rowsMoved, this, &ChatGroupsModel::onRowsMoved)
                      << connect(source, &M::dataChanged, this, &ChatGroupsModel::onDataChanged)
                      // The group list never resets or lays out anew; another source doing so resets this.
                      << connect(source, &M::modelAboutToBeReset, this, [this] { beginResetModel(); })
                      << connect(source, &M::modelReset, this, [this] { rebuildAndEndReset(); })
                      << connect(source, &M::layoutAboutToBeChanged, this, [this] { beginResetModel(); })
                      << connect(source, &M::layoutChanged, this, [this] { rebuildAndEndReset(); });
    }
    // The rows must be in place before endResetModel(), when views start reading again.
    rebuild();
    endResetModel();
    Q_EMIT countChanged();
}

// Reads the type from the source, so it may be called only while `sourceRow` is a valid row there,
// with its present data.
bool ChatGroupsModel::accepts(int sourceRow) const
{
    const QModelIndex i = sourceModel()->index(sourceRow, 0);
    return isChatGroupType(sourceModel()->data(i, AllGroupsNotifier::TypeRole).toString());
}

// With m_rows {0, 2, 5}, source row 2 gives 1, row 3 gives 2 and row 6 gives 3, which equals
// count(). A caller that needs an exact hit must compare the entry found.
int ChatGroupsModel::lowerBound(int sourceRow) const
{
    return int(std::lower_bound(m_rows.begin(), m_rows.end(), sourceRow) - m_rows.begin());
}

void ChatGroupsModel::rebuild()
{
    m_rows.clear();
    // A reset also drops a move that was announced but not ended.
    m_moving = false;
    if (!sourceModel())
        return;
    for (int r = 0, n = sourceModel()->rowCount(); r < n; ++r)
        if (accepts(r))
            m_rows.push_back(r);
}

// Ends the reset that modelAboutToBeReset or layoutAboutToBeChanged began.
void ChatGroupsModel::rebuildAndEndReset()
{
    rebuild();
    endResetModel();
    Q_EMIT countChanged();
}

// ---- the model

QModelIndex ChatGroupsModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= count() || column != 0)
        return {};
    return createIndex(row, column);
}

QModelIndex ChatGroupsModel::parent(const QModelIndex &) const
{
    return {};
}

int ChatGroupsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

int ChatGroupsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

bool ChatGroupsModel::hasChildren(const QModelIndex &parent) const
{
    // Answered from the shown rows; the base class would ask the source, which may have rows while
    // none is shown here.
    return !parent.isValid() && !m_rows.empty();
}

QModelIndex ChatGroupsModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!sourceModel() || !proxyIndex.isValid() || proxyIndex.model() != this || proxyIndex.row() >= count())
        return {};
    return sourceModel()->index(m_rows[size_t(proxyIndex.row())], proxyIndex.column());
}

QModelIndex ChatGroupsModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.model() != sourceModel() || sourceIndex.parent().isValid())
        return {};
    const int p = lowerBound(sourceIndex.row());
    // A source row that is not shown has no proxy index.
    if (p >= count() || m_rows[size_t(p)] != sourceIndex.row())
        return {};
    return index(p, sourceIndex.column());
}

// ---- following the group list

void ChatGroupsModel::onRowsInserted(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    const int n = last - first + 1;
    const int at = lowerBound(first);
    // Shown rows at or below the insertion get their new source numbers first, even if no new row
    // is shown. With {0, 2, 5} and source rows 2 to 3 inserted, the list becomes {0, 4, 7}; if
    // only row 3 is a chat, it goes in at 1, giving {0, 3, 4, 7}.
    for (size_t i = size_t(at); i < m_rows.size(); ++i)
        m_rows[i] += n;
    std::vector<int> fresh;
    for (int r = first; r <= last; ++r)
        if (accepts(r))
            fresh.push_back(r);
    if (fresh.empty())
        return;
    beginInsertRows({}, at, at + int(fresh.size()) - 1);
    m_rows.insert(m_rows.begin() + at, fresh.begin(), fresh.end());
    endInsertRows();
    Q_EMIT countChanged();
}

void ChatGroupsModel::onRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    // While the source still holds the rows, so that views can read them as they go.
    const int from = lowerBound(first);
    const int to = lowerBound(last + 1);
    if (from == to)
        return;
    beginRemoveRows({}, from, to - 1);
    // Later entries keep their old numbers, which are still right until the source has removed its
    // rows. Removing source rows 1 to 2 turns {0, 2, 5} into {0, 5} here and {0, 3} in
    // onRowsRemoved().
    m_rows.erase(m_rows.begin() + from, m_rows.begin() + to);
    endRemoveRows();
    Q_EMIT countChanged();
}

void ChatGroupsModel::onRowsRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    const int n = last - first + 1;
    for (size_t i = size_t(lowerBound(first)); i < m_rows.size(); ++i)
        m_rows[i] -= n;
}

void ChatGroupsModel::onRowsAboutToBeMoved(const QModelIndex &parent, int start, int end,
                                           const QModelIndex &destination, int row)
{
    if (parent.isValid() || destination.isValid())
        return;
    // The shown rows of the moved block stand together here (the rows between them are not shown);
    // they move when other shown rows come to lie on their other side.
    m_moveFrom = lowerBound(start);
    m_moveLast = lowerBound(end + 1) - 1;
    m_moveTo = lowerBound(row);
    // `row` is the source row the block lands before, counted before the move. A target from
    // m_moveFrom to m_moveLast + 1 leaves the shown order as it is, and beginMoveRows() refuses
    // such a range. With {0, 2, 5}, moving source row 2 before 4 gives target 2, next to itself,
    // so only the numbers change. When no row of the block is shown, m_moveLast is one less than
    // m_moveFrom.
    m_moving = m_moveFrom <= m_moveLast && (m_moveTo < m_moveFrom || m_moveTo > m_moveLast + 1);
    if (m_moving)
        beginMoveRows({}, m_moveFrom, m_moveLast, {}, m_moveTo);
}

void ChatGroupsModel::onRowsMoved(const QModelIndex &parent, int start, int end, const QModelIndex &destination,
                                  int row)
{
    if (parent.isValid() || destination.isValid())
        return;
    const int n = end - start + 1;
    // Renumbering comes first and may break the ascending order; the rotation restores it. Moving
    // source row 0 before 6 turns {0, 2, 5} into {5, 1, 4}, then into {1, 4, 5}.
    for (int &r : m_rows) {
        if (row > end) { // down: the block lands before `row`, the rows it passed move up
            if (r >= start && r <= end)
                r += row - end - 1;
            else if (r > end && r < row)
                r -= n;
        } else if (row < start) { // up: the rows it passed move down
            if (r >= start && r <= end)
                r -= start - row;
            else if (r >= row && r < start)
                r += n;
        }
    }
    if (!m_moving)
        return;
    const auto at = m_rows.begin();
    if (m_moveTo > m_moveLast)
        std::rotate(at + m_moveFrom, at + m_moveLast + 1, at + m_moveTo);
    else
        std::rotate(at + m_moveTo, at + m_moveFrom, at + m_moveLast + 1);
    m_moving = false;
    endMoveRows();
}

void ChatGroupsModel::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    if (!topLeft.isValid() || topLeft.parent().isValid())
        return;
    // A row whose type changed comes or goes; the others shown in the range changed in place.
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
        // Looked up afresh for each row, since an insert or removal for an earlier row shifts the
        // proxy rows. Source numbers stay as they are, because the source itself gained or lost
        // nothing.
        const int at = lowerBound(r);
        const bool shown = at < count() && m_rows[size_t(at)] == r;
        if (shown == accepts(r))
            continue;
        if (shown) {
            beginRemoveRows({}, at, at);
            m_rows.erase(m_rows.begin() + at);
            endRemoveRows();
        } else {
            beginInsertRows({}, at, at);
            m_rows.insert(m_rows.begin() + at, r);
            endInsertRows();
        }
        Q_EMIT countChanged();
    }
    // Taken after the loop, so the range fits the rows now shown; it is empty when none of the
    // changed rows is.
    const int from = lowerBound(topLeft.row());
    const int to = lowerBound(bottomRight.row() + 1);
    if (from < to)
        Q_EMIT dataChanged(index(from, 0), index(to - 1, 0), roles);
}

const Provider<ChatGroupsModel> chatGroupsModelProvider{
    QStringLiteral("chatGroupsModelProvider"), [](Ref &ref) {
        auto model = std::make_shared<ChatGroupsModel>();
        // The source is set before the model is handed out, so its first reader finds the rows
        // filled in.
        model->setGroupList(ref.watch(allGroupsProvider));
        return model;
    }};

} // namespace kv
