#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>

namespace kv {

// A list model over values with a text key, for stores whose list is replaced, prepended to or changed
// in place. Every change is announced as inserts, moves, removals or data changes, never as a reset, so
// that views keep their delegates and scroll position across a reload.
template<typename T>
class KeyedListModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    const QList<T> &items() const { return m_items; }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_items.size()); }
    // The row of the first item with that key, or -1.
    int rowOf(const QString &key) const
    {
        for (qsizetype i = 0; i < m_items.size(); ++i)
            if (keyOf(m_items.at(i)) == key)
                return int(i);
        return -1;
    }

protected:
    virtual QString keyOf(const T &item) const = 0;

    // Makes the list `next`: rows whose key is gone are removed, the others move to their new place and
    // change in place when they differ, new keys are inserted. Later duplicates of a key in `next` are dropped.
    void replaceAll(const QList<T> &next)
    {
        QList<T> wanted;
        QHash<QString, qsizetype> wantedAt;
        for (const T &item : next) {
            const QString key = keyOf(item);
            if (wantedAt.contains(key))
                continue;
            wantedAt.insert(key, wanted.size());
            wanted.append(item);
        }
        for (qsizetype i = m_items.size() - 1; i >= 0; --i)
            if (!wantedAt.contains(keyOf(m_items.at(i))))
                removeAt(int(i));
        for (qsizetype i = 0; i < wanted.size(); ++i) {
            const QString key = keyOf(wanted.at(i));
            int from = -1;
            for (qsizetype j = i; j < m_items.size(); ++j)
                if (keyOf(m_items.at(j)) == key) {
                    from = int(j);
                    break;
                }
            if (from < 0) {
                insertAt(int(i), wanted.at(i));
                continue;
            }
            if (from != i)
                moveItem(from, int(i));
            if (!(m_items.at(i) == wanted.at(i)))
                replaceAt(int(i), wanted.at(i));
        }
    }

    void insertAt(int row, const T &item)
    {
        beginInsertRows({}, row, row);
        m_items.insert(row, item);
        endInsertRows();
    }

    // Inserts several items at `row` as one announced insert.
    void insertRange(int row, const QList<T> &items)
    {
        if (items.isEmpty())
            return;
        beginInsertRows({}, row, row + int(items.size()) - 1);
        for (qsizetype i = 0; i < items.size(); ++i)
            m_items.insert(row + i, items.at(i));
        endInsertRows();
    }

    void removeAt(int row)
    {
        beginRemoveRows({}, row, row);
        m_items.removeAt(row);
        endRemoveRows();
    }

    void replaceAt(int row, const T &item)
    {
        m_items[row] = item;
        const QModelIndex at = index(row);
        Q_EMIT dataChanged(at, at);
    }

    // Moves the item at `from` so that it ends up at `to`.
    void moveItem(int from, int to)
    {
        if (from == to)
            return;
        beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
        m_items.move(from, to);
        endMoveRows();
    }

private:
    QList<T> m_items;
};

} // namespace kv
