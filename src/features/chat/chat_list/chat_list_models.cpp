/*
 * Brings the held chat rows to a wanted list through insert, remove, move and change signals, so
 * views can keep the delegates of rows that stay. setRows works in two passes: rows no longer
 * wanted go first, then a walk from the top puts each wanted row in place. It changes the list
 * only through the private helpers, which pair each change with the signals Qt requires around it.
 * The colleagues' model hands its list to its keyed base and adds the count signal and the roles.
 */
#include "features/chat/chat_list/chat_list_models.h"

#include <QHash>
#include <QSet>

namespace kv {

ChatRowsModel::ChatRowsModel(QObject *parent) : QAbstractListModel(parent) {}

int ChatRowsModel::rowOf(const QString &groupId) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i)
        if (m_items.at(i).id() == groupId)
            return int(i);
    return -1;
}

void ChatRowsModel::removeRange(int first, int last)
{
    beginRemoveRows({}, first, last);
    m_items.remove(first, last - first + 1);
    endRemoveRows();
}

void ChatRowsModel::insertRange(int row, const QList<GroupWithPreview> &items)
{
    // Qt's last row is inclusive, so `items` must not be empty: two items at row 3 announce rows 3
    // to 4.
    beginInsertRows({}, row, row + int(items.size()) - 1);
    for (qsizetype i = 0; i < items.size(); ++i)
        m_items.insert(row + i, items.at(i));
    endInsertRows();
}

void ChatRowsModel::moveRow(int from, int to)
{
    // Qt wants the row before which the moved one lands, counted before the move, while
    // QList::move takes the final index. Moving 1 to 3 is therefore announced with 4.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    m_items.move(from, to);
    endMoveRows();
}

void ChatRowsModel::replaceAt(int row, const GroupWithPreview &g)
{
    m_items[row] = g;
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at);
}

void ChatRowsModel::setRows(const QList<GroupWithPreview> &rows)
{
    const int before = count();
    QSet<QString> wanted;
    wanted.reserve(rows.size());
    QList<GroupWithPreview> next;
    next.reserve(rows.size());
    for (const GroupWithPreview &g : rows) {
        // The first entry of an id wins, so A, B, A becomes A, B; the walk below relies on each id
        // having one place.
        if (wanted.contains(g.id()))
            continue;
        wanted.insert(g.id());
        next.append(g);
    }
    // Going backwards keeps the indexes still to be visited valid after a removal. With A B C D
    // held and A D wanted, B and C leave as one run, rows 1 to 2.
    for (int last = count() - 1; last >= 0;) {
        if (wanted.contains(m_items.at(last).id())) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && !wanted.contains(m_items.at(first - 1).id()))
            --first;
        removeRange(first, last);
        last = first - 1;
    }
    // Taken after the removals and not updated by inserts: ids are unique in `next`, so an
    // inserted one is not looked up again.
    QSet<QString> held;
    held.reserve(count());
    for (const GroupWithPreview &g : std::as_const(m_items))
        held.insert(g.id());
    // Every held row is wanted now; rows before `i` are in place.
    for (qsizetype i = 0; i < next.size();) {
        const GroupWithPreview &g = next.at(i);
        if (i < count() && m_items.at(i).id() == g.id()) {
            if (!(m_items.at(i) == g))
                replaceAt(int(i), g);
            ++i;
            continue;
        }
        if (!held.contains(g.id())) {
            // Neighbouring new ids go in under one signal: A D becoming A B C D inserts two rows
            // at 1 and continues at 3.
            qsizetype end = i + 1;
            while (end < next.size() && !held.contains(next.at(end).id()))
                ++end;
            insertRange(int(i), next.mid(i, end - i));
            i = end;
            continue;
        }
        // The id is held but not yet placed, so rowOf finds it below `i` and the move goes
        // upwards. A B C becoming C A B takes one move, 2 to 0; A and B then already match.
        moveRow(rowOf(g.id()), int(i));
        if (!(m_items.at(i) == g))
            replaceAt(int(i), g);
        ++i;
    }
    if (count() != before)
        Q_EMIT countChanged();
}

QVariant ChatRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const GroupWithPreview &g = m_items.at(index.row());
    switch (role) {
    case GroupRole: return QVariant::fromValue(g);
    case GroupIdRole: return g.id();
    default: return {};
    }
}

QHash<int, QByteArray> ChatRowsModel::roleNames() const
{
    return {{GroupRole, "group"}, {GroupIdRole, "groupId"}};
}

ChatMembersModel::ChatMembersModel(QObject *parent) : KeyedListModel<Profile>(parent) {}

void ChatMembersModel::setMembers(const QList<Profile> &members)
{
    const int before = count();
    replaceAll(members);
    if (count() != before)
        Q_EMIT countChanged();
}

QVariant ChatMembersModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Profile &p = items().at(index.row());
    switch (role) {
    case ProfileRole: return QVariant::fromValue(p);
    case UserIdRole: return p.id();
    default: return {};
    }
}

QHash<int, QByteArray> ChatMembersModel::roleNames() const
{
    return {{ProfileRole, "profile"}, {UserIdRole, "userId"}};
}

} // namespace kv
