// How the message list model changes: the row primitives, each announcing its change, and the list
// changes the sync and the actions ask for, which keep every row that stays in place.
#include "features/chat/providers/messages_notifier.h"

#include <QSet>

#include <algorithm>

namespace kv {

// ---- row primitives

void MessagesNotifier::insertAt(int row, const QList<Message> &newestFirst)
{
    if (newestFirst.isEmpty())
        return;
    const int k = int(newestFirst.size());
    beginInsertRows(QModelIndex(), row, row + k - 1);
    m_store.insert(count() - row, std::vector<Message>(newestFirst.rbegin(), newestFirst.rend()));
    endInsertRows();
}

void MessagesNotifier::removeAt(int row, int n)
{
    if (n <= 0)
        return;
    beginRemoveRows(QModelIndex(), row, row + n - 1);
    m_store.remove(count() - row - n, n);
    endRemoveRows();
}

void MessagesNotifier::moveTo(int from, int to)
{
    if (from == to)
        return;
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    m_store.move(count() - 1 - from, count() - 1 - to);
    endMoveRows();
}

void MessagesNotifier::replaceAt(int row, const Message &m)
{
    if (!m_store.replace(count() - 1 - row, m))
        return;
    const QModelIndex i = index(row);
    Q_EMIT dataChanged(i, i);
}

// ---- list changes

void MessagesNotifier::setList(const QList<Message> &target)
{
    const int before = count();
    QSet<QString> wanted;
    wanted.reserve(target.size());
    for (const Message &m : target)
        wanted.insert(m.id());
    for (int row = count() - 1; row >= 0;) {
        if (wanted.contains(rowAt(row).id())) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && !wanted.contains(rowAt(first - 1).id()))
            --first;
        removeAt(first, row - first + 1);
        row = first - 1;
    }
    for (int i = 0; i < int(target.size());) {
        const Message &want = target[i];
        if (i < count() && rowAt(i).id() == want.id()) {
            replaceAt(i, want);
            ++i;
            continue;
        }
        const int at = rowOf(want.id());
        if (at >= 0) {
            moveTo(at, i);
            replaceAt(i, want);
            ++i;
            continue;
        }
        int end = i + 1;
        while (end < int(target.size()) && !m_store.contains(target[end].id()))
            ++end;
        insertAt(i, target.mid(i, end - i));
        i = end;
    }
    // A changed poll bump moves its poll's key even where the row stayed.
    m_store.rekey();
    markData();
    if (count() != before)
        Q_EMIT countChanged();
    Q_EMIT messagesChanged();
}

void MessagesNotifier::mergeIn(QList<Message> fresh, bool freshFirst)
{
    if (fresh.isEmpty())
        return;
    m_store.indexPollBumps(fresh);
    if (!m_store.keysInOrder()) {
        QList<Message> all = freshFirst ? fresh : messages();
        all.append(freshFirst ? messages() : fresh);
        setList(sorted(std::move(all)));
        return;
    }
    // What sorting the whole would give: the fresh rows newest first (ties in their given order),
    // each after (or, with freshFirst, before) the loaded rows of an equal key.
    std::vector<std::pair<qint64, qsizetype>> keys;
    keys.reserve(size_t(fresh.size()));
    for (qsizetype i = 0; i < fresh.size(); ++i)
        keys.emplace_back(m_store.sortKey(fresh[i]), i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    const int before = count();
    std::vector<int> at; // storage insertion point of each, before any insert (non-increasing)
    at.reserve(keys.size());
    for (const auto &k : keys)
        at.push_back(m_store.insertionPoint(k.first, freshFirst));
    // Runs sharing a point go in as one insert, the newest point first so the others stay valid.
    for (size_t i = 0; i < keys.size();) {
        size_t end = i + 1;
        while (end < keys.size() && at[end] == at[i])
            ++end;
        QList<Message> run;
        run.reserve(qsizetype(end - i));
        for (size_t j = i; j < end; ++j)
            run.append(std::move(fresh[keys[j].second]));
        insertAt(count() - at[i], run);
        i = end;
    }
    markData();
    if (count() != before)
        Q_EMIT countChanged();
    Q_EMIT messagesChanged();
}

void MessagesNotifier::insertByTime(const Message &m)
{
    const int pos = m_store.insertionPointFromNewest(m_store.sortKey(m));
    const int before = count();
    QList<Message> one;
    one.append(m);
    insertAt(count() - pos, one);
    markData();
    if (count() != before)
        Q_EMIT countChanged();
    Q_EMIT messagesChanged();
}

void MessagesNotifier::replaceMessage(const Message &m)
{
    const int row = rowOf(m.id());
    if (row < 0)
        return;
    replaceAt(row, m);
    Q_EMIT messagesChanged();
}

void MessagesNotifier::removeMessage(const QString &id)
{
    const int row = rowOf(id);
    if (row < 0)
        return;
    removeAt(row, 1);
    Q_EMIT countChanged();
    Q_EMIT messagesChanged();
}

void MessagesNotifier::addOptimistic(const Message &m)
{
    if (!mounted() || m_store.contains(m.id()))
        return;
    if (m_status != Status::Data) // a list not loaded yet counts as empty
        setList({});
    insertAt(0, {m});
    Q_EMIT countChanged();
    Q_EMIT messagesChanged();
}

void MessagesNotifier::fail(Error error)
{
    m_status = Status::Error;
    m_error = std::move(error);
    Q_EMIT stateChanged();
}

void MessagesNotifier::markData()
{
    if (m_status == Status::Data)
        return;
    m_status = Status::Data;
    m_error.reset();
    Q_EMIT stateChanged();
}

void MessagesNotifier::setHasMore(bool v)
{
    if (m_hasMore == v)
        return;
    m_hasMore = v;
    Q_EMIT pagingChanged();
}

void MessagesNotifier::setLoadingMore(bool v)
{
    if (m_loadingMore == v)
        return;
    m_loadingMore = v;
    Q_EMIT pagingChanged();
}

} // namespace kv
