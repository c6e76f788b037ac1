// The group list's rows: where each stands (pinned first, then by the list order), how a whole new
// list comes in as moves, inserts and removals, and how one replaced entry moves to its place.
#include "features/chat/providers/all_groups_notifier.h"

#include <algorithm>

namespace kv {

qint64 AllGroupsNotifier::chatPart(const GroupWithPreview &g)
{
    return isChatGroupType(g.type()) ? g.unreadCount() : 0;
}

qint64 AllGroupsNotifier::notifPart(const GroupWithPreview &g)
{
    return g.type() == QLatin1String("bot") ? g.unreadCount() : 0;
}

void AllGroupsNotifier::recountUnread()
{
    qint64 chat = 0, notif = 0;
    for (const auto &slot : m_rows) {
        chat += chatPart(slot->entry);
        notif += notifPart(slot->entry);
    }
    const bool changed = chat != m_chatUnread || notif != m_notifUnread;
    m_chatUnread = chat;
    m_notifUnread = notif;
    if (changed)
        Q_EMIT unreadCountsChanged();
}

void AllGroupsNotifier::moveRow(int from, int to)
{
    const auto at = m_rows.begin();
    if (from < to)
        std::rotate(at + from, at + from + 1, at + to + 1);
    else
        std::rotate(at + to, at + from, at + from + 1);
    for (int i = std::min(from, to), last = std::max(from, to); i <= last; ++i)
        m_rows[size_t(i)]->row = i;
}

int AllGroupsNotifier::placeFor(const GroupWithPreview &entry, int row) const
{
    // The other rows, in order, with `row` left out.
    const int n = int(m_rows.size()) - 1;
    const auto other = [&](int k) -> const GroupWithPreview & { return m_rows[size_t(k < row ? k : k + 1)]->entry; };
    // The pinned rows come first: the section ends where they do.
    int lo = 0, hi = n;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (other(mid).pinned())
            lo = mid + 1;
        else
            hi = mid;
    }
    if (entry.pinned()) {
        hi = lo;
        lo = 0;
    } else {
        hi = n;
    }
    // After every row it does not sort before, so equal entries keep their order.
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (GroupWithPreview::compareForList(entry, other(mid)) < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

void AllGroupsNotifier::publishList(List next)
{
    if (m_disposed)
        return;
    // One entry per id; a later duplicate is dropped.
    QHash<QString, int> nextIndex;
    nextIndex.reserve(next.size());
    for (qsizetype i = 0; i < next.size();) {
        if (nextIndex.contains(next.at(i).id())) {
            next.removeAt(i);
            continue;
        }
        nextIndex.insert(next.at(i).id(), int(i));
        ++i;
    }

    if (m_rows.empty() && !next.isEmpty()) {
        beginInsertRows(QModelIndex(), 0, int(next.size()) - 1);
        m_rows.reserve(size_t(next.size()));
        m_byId.reserve(next.size());
        for (GroupWithPreview &g : next) {
            auto slot = std::make_unique<Slot>(Slot{std::move(g), int(m_rows.size())});
            m_byId.insert(slot->entry.id(), slot.get());
            m_rows.push_back(std::move(slot));
        }
        m_snapshot.reset();
        endInsertRows();
    } else {
        // Rows that went away, in runs from the end.
        for (int i = int(m_rows.size()) - 1; i >= 0;) {
            if (nextIndex.contains(m_rows[size_t(i)]->entry.id())) {
                --i;
                continue;
            }
            int first = i;
            while (first > 0 && !nextIndex.contains(m_rows[size_t(first - 1)]->entry.id()))
                --first;
            beginRemoveRows(QModelIndex(), first, i);
            for (int k = first; k <= i; ++k)
                m_byId.remove(m_rows[size_t(k)]->entry.id());
            m_rows.erase(m_rows.begin() + first, m_rows.begin() + i + 1);
            for (int k = first; k < int(m_rows.size()); ++k)
                m_rows[size_t(k)]->row = k;
            m_snapshot.reset();
            endRemoveRows();
            i = first - 1;
        }
        // Then row by row: keep, move up from below, or insert. Rows above i are settled already.
        for (int i = 0; i < int(next.size()); ++i) {
            GroupWithPreview &want = next[i];
            if (Slot *slot = slotFor(want.id())) {
                if (slot->row != i) {
                    beginMoveRows(QModelIndex(), slot->row, slot->row, QModelIndex(), i);
                    moveRow(slot->row, i);
                    m_snapshot.reset();
                    endMoveRows();
                }
                if (!(slot->entry == want)) {
                    slot->entry = std::move(want);
                    m_snapshot.reset();
                    Q_EMIT dataChanged(index(i), index(i));
                }
            } else {
                beginInsertRows(QModelIndex(), i, i);
                auto fresh = std::make_unique<Slot>(Slot{std::move(want), i});
                m_byId.insert(fresh->entry.id(), fresh.get());
                m_rows.insert(m_rows.begin() + i, std::move(fresh));
                for (int k = i + 1; k < int(m_rows.size()); ++k)
                    m_rows[size_t(k)]->row = k;
                m_snapshot.reset();
                endInsertRows();
            }
        }
    }
    m_snapshot.reset();
    m_hasList = true;
    m_error.reset();
    recountUnread();
    Q_EMIT stateChanged();
}

void AllGroupsNotifier::replaceEntry(const QString &groupId, GroupWithPreview &&entry, bool resort)
{
    if (const Slot *slot = slotOf(groupId))
        replaceEntry(slot, std::move(entry), resort);
}

void AllGroupsNotifier::replaceEntry(const Slot *listed, GroupWithPreview &&entry, bool resort)
{
    if (m_disposed || !listed)
        return;
    Slot *slot = const_cast<Slot *>(listed); // this list's own slot, handed out read-only
    const int row = slot->row;
    const qint64 chat = m_chatUnread - chatPart(slot->entry) + chatPart(entry);
    const qint64 notif = m_notifUnread - notifPart(slot->entry) + notifPart(entry);
    const int target = resort ? placeFor(entry, row) : row;
    if (target != row) {
        beginMoveRows(QModelIndex(), row, row, QModelIndex(), target > row ? target + 1 : target);
        moveRow(row, target);
        m_snapshot.reset();
        endMoveRows();
    }
    const QString groupId = entry.id(); // receivers of the signals below may replace the whole list
    slot->entry = std::move(entry);
    m_snapshot.reset();
    Q_EMIT dataChanged(index(target), index(target));
    if (chat != m_chatUnread || notif != m_notifUnread) {
        m_chatUnread = chat;
        m_notifUnread = notif;
        Q_EMIT unreadCountsChanged();
    }
    Q_EMIT entryChanged(groupId);
}

void AllGroupsNotifier::setError(Error error)
{
    m_error = std::move(error);
    Q_EMIT stateChanged();
}

void AllGroupsNotifier::clearUnread(const QString &groupId)
{
    if (!m_hasList)
        return;
    const Slot *slot = slotOf(groupId);
    if (!slot || slot->entry.unreadCount() == 0)
        return;
    replaceEntry(slot, slot->entry.withUnreadCount(0), false);
}

} // namespace kv
