// How the row model reaches a new list of rows: by removals, moves, inserts and in-place changes, so
// that a view keeps its place and its delegates.
#include "features/chat/room/chat_row_model.h"

namespace kv {

// Three passes over the window: drop rows whose keys are not in `next`, then walk `next` in order,
// moving or inserting so that row from + k matches next[k]. Keys must be unique, since rows are
// matched by key alone. `next` is consumed by the moves.
void ChatRowModel::apply(int from, int oldCount, std::vector<Row> next)
{
    const int before = int(m_rows.size());
    QSet<QString> nextKeys;
    nextKeys.reserve(qsizetype(next.size()));
    for (const Row &r : next)
        nextKeys.insert(r.row.key);

    // Removals within the window, as contiguous ranges from its end.
    int end = from + oldCount; // one past the window's last row
    // Going from the end keeps lower indexes valid. With A B C D and only A and D wanted, the
    // range 1 to 2 goes in one removal.
    for (int i = end - 1; i >= from;) {
        if (nextKeys.contains(m_rows[size_t(i)].row.key)) {
            --i;
            continue;
        }
        int first = i;
        while (first > from && !nextKeys.contains(m_rows[size_t(first - 1)].row.key))
            --first;
        beginRemoveRows({}, first, i);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + i + 1);
        endRemoveRows();
        end -= i - first + 1;
        i = first - 1;
    }

    // The surviving keys; later inserts need not be added, as each wanted key comes up only once.
    QSet<QString> present;
    present.reserve(end - from);
    for (int i = from; i < end; ++i)
        present.insert(m_rows[size_t(i)].row.key);

    for (int k = 0; k < int(next.size()); ++k) {
        const int i = from + k;
        Row &want = next[size_t(k)];
        if (i < end && m_rows[size_t(i)].row.key == want.row.key) {
            if (!(m_rows[size_t(i)] == want)) {
                m_rows[size_t(i)] = std::move(want);
                Q_EMIT dataChanged(index(i), index(i));
            }
            continue;
        }
        // Rows before i are already final, so a surviving key must lie further on and each move
        // goes towards the front.
        if (present.contains(want.row.key)) {
            int at = i + 1;
            while (m_rows[size_t(at)].row.key != want.row.key)
                ++at;
            beginMoveRows({}, at, at, {}, i);
            Row moved = std::move(m_rows[size_t(at)]);
            m_rows.erase(m_rows.begin() + at);
            m_rows.insert(m_rows.begin() + i, std::move(moved));
            endMoveRows();
            if (!(m_rows[size_t(i)] == want)) {
                m_rows[size_t(i)] = std::move(want);
                Q_EMIT dataChanged(index(i), index(i));
            }
            continue;
        }
        // Extends over neighbouring new keys, so a batch of new messages is announced as one
        // insert.
        int last = k;
        while (last + 1 < int(next.size()) && !present.contains(next[size_t(last + 1)].row.key))
            ++last;
        beginInsertRows({}, i, from + last);
        m_rows.insert(m_rows.begin() + i, std::make_move_iterator(next.begin() + k),
                      std::make_move_iterator(next.begin() + last + 1));
        endInsertRows();
        end += last - k + 1;
        k = last;
    }
    if (int(m_rows.size()) != before)
        Q_EMIT countChanged();
}

} // namespace kv
