/*
 * Holds a chat's messages and their sort keys in two parallel deques, with a hash from id to
 * position. Inserts, removals and moves change both deques together, while the positions in the
 * hash are corrected lazily by posOf(). Vote notices give their polls a later key, which can leave
 * the keys out of order until the caller moves the rows. The binary search for an insertion point
 * needs the keys in order, so keysInOrder() has to hold before it is used.
 */
#include "features/chat/stores/message_store.h"

#include <algorithm>
#include <tuple>

namespace kv {

namespace {

// The microseconds below the millisecond of a backend time text ("…:00.123456+00:00" → 456).
int subMillisecondMicros(const QString &raw)
{
    // The date and time to the second take 19 characters, so a fraction's dot can stand at index
    // 19 at the earliest.
    const qsizetype dot = raw.indexOf(QLatin1Char('.'), 19);
    if (dot < 0)
        return 0;
    // The first three digits are skipped and missing ones count as zeros: ".1234" reads 4, then
    // 40, then 400.
    int micros = 0;
    int n = 0;
    for (qsizetype i = dot + 1; i < raw.size() && raw[i].isDigit() && n < 6; ++i, ++n)
        if (n >= 3)
            micros = micros * 10 + raw[i].digitValue();
    for (; n < 6; ++n)
        if (n >= 3)
            micros *= 10;
    return micros;
}

} // namespace

int MessageStore::posOf(const QString &id) const
{
    auto it = m_pos.constFind(id);
    if (it == m_pos.constEnd())
        return -1;
    // An entry below the clean mark is returned as it stands; otherwise everything from the mark
    // to the end is rewritten once, and later lookups are direct again.
    if (*it - m_posBase < m_posClean)
        return *it - m_posBase;
    for (int i = m_posClean; i < count(); ++i)
        m_pos[m_rows[size_t(i)].id()] = i + m_posBase;
    m_posClean = count();
    return m_pos.value(id) - m_posBase;
}

std::optional<Message> MessageStore::find(const QString &id) const
{
    const int pos = posOf(id);
    if (pos < 0)
        return std::nullopt;
    return m_rows[size_t(pos)];
}

QList<Message> MessageStore::newestFirst() const
{
    QList<Message> out;
    out.reserve(qsizetype(m_rows.size()));
    for (auto it = m_rows.rbegin(); it != m_rows.rend(); ++it)
        out.append(*it);
    return out;
}

void MessageStore::insert(int pos, std::vector<Message> oldestFirst)
{
    const int k = int(oldestFirst.size());
    if (k == 0)
        return;
    const int n = count();
    if (pos == 0) {
        // Older rows in front: every position moves by k, which the base carries.
        m_posBase -= k;
        // With two rows put in front and a base of 0, the base becomes -2 and a row stored as 0
        // reads 2. The new rows get exact entries below, so the clean part grows by as many.
        m_posClean += k;
    } else if (m_posClean == n && pos == n) {
        // Appending to a fully clean store moves no other row, so it stays clean.
        m_posClean = n + k;
    } else {
        m_posClean = std::min(m_posClean, pos);
    }
    // Keys and ids are read before the rows go in, as that insert moves the messages out of the
    // vector.
    std::vector<qint64> keys;
    keys.reserve(oldestFirst.size());
    for (int j = 0; j < k; ++j) {
        keys.push_back(sortKey(oldestFirst[size_t(j)]));
        m_pos.insert(oldestFirst[size_t(j)].id(), pos + j + m_posBase);
    }
    m_rows.insert(m_rows.begin() + pos, std::make_move_iterator(oldestFirst.begin()),
                  std::make_move_iterator(oldestFirst.end()));
    m_keys.insert(m_keys.begin() + pos, keys.begin(), keys.end());
}

void MessageStore::remove(int first, int n)
{
    if (n <= 0)
        return;
    // The ids have to leave the hash while the rows that hold them still exist.
    for (int i = first; i < first + n; ++i)
        m_pos.remove(m_rows[size_t(i)].id());
    m_rows.erase(m_rows.begin() + first, m_rows.begin() + first + n);
    m_keys.erase(m_keys.begin() + first, m_keys.begin() + first + n);
    if (first == 0) {
        m_posBase += n;
        m_posClean = std::max(0, m_posClean - n);
    } else {
        m_posClean = std::min(m_posClean, first);
    }
}

void MessageStore::move(int from, int to)
{
    if (from == to)
        return;
    // Moving 1 to 3 turns a b c d into a c d b; the rows outside that range keep their positions.
    const auto rotate = [from, to](auto &d) {
        if (from < to)
            std::rotate(d.begin() + from, d.begin() + from + 1, d.begin() + to + 1);
        else
            std::rotate(d.begin() + to, d.begin() + from, d.begin() + from + 1);
    };
    rotate(m_rows);
    rotate(m_keys);
    // Only this range shifted and its entries are written exactly, so the clean mark can stay.
    for (int i = std::min(from, to); i <= std::max(from, to); ++i)
        m_pos.insert(m_rows[size_t(i)].id(), i + m_posBase);
}

bool MessageStore::replace(int pos, const Message &m)
{
    // Only the row changes: `m` must have the id that stands here, and a new creation time reaches
    // the key only through rekey().
    Message &slot = m_rows[size_t(pos)];
    if (slot == m)
        return false;
    slot = m;
    return true;
}

// ---- sort keys and poll bumps

qint64 MessageStore::sortKey(const Message &m) const
{
    const auto it = m_pollBumps.constFind(m.id());
    return it != m_pollBumps.constEnd() ? *it : m.createdAtMs();
}

bool MessageStore::indexPollBumps(const QList<Message> &list)
{
    bool changed = false;
    for (const Message &m : list) {
        const QJsonValue poll = m.metadata().value(Message::kMetaPollMessageId);
        if (!poll.isString())
            continue;
        // A notice at 5000 gives its poll the key 4999, just older than the notice. An older
        // notice arriving later never lowers it.
        const qint64 bump = m.createdAtMs() - 1;
        auto it = m_pollBumps.find(poll.toString());
        if (it == m_pollBumps.end()) {
            m_pollBumps.insert(poll.toString(), bump);
        } else if (bump > *it) {
            *it = bump;
        } else {
            continue;
        }
        changed = true;
        // The poll's row, when loaded, takes its new key now.
        if (const int pos = posOf(poll.toString()); pos >= 0)
            m_keys[size_t(pos)] = bump;
    }
    return changed;
}

QList<Message> MessageStore::sorted(QList<Message> list)
{
    indexPollBumps(list);
    // Keys are sorted with their indexes, so each message is moved only once, at the end.
    std::vector<std::pair<qint64, qsizetype>> keys;
    keys.reserve(size_t(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i)
        keys.emplace_back(sortKey(list[i]), i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<Message> out;
    out.reserve(list.size());
    for (const auto &k : keys)
        out.append(std::move(list[k.second]));
    return out;
}

bool MessageStore::keysInOrder() const
{
    return std::is_sorted(m_keys.begin(), m_keys.end());
}

void MessageStore::rekey()
{
    // Keys change but rows do not move, so the order may need checking afterwards.
    for (int pos = 0; pos < count(); ++pos)
        m_keys[size_t(pos)] = sortKey(m_rows[size_t(pos)]);
}

int MessageStore::insertionPoint(qint64 key, bool afterEqual) const
{
    // For key 20 in 10, 20, 20, 30 the result is 3 with `afterEqual` and 1 without.
    const auto at = afterEqual ? std::upper_bound(m_keys.begin(), m_keys.end(), key)
                               : std::lower_bound(m_keys.begin(), m_keys.end(), key);
    return int(at - m_keys.begin());
}

int MessageStore::insertionPointFromNewest(qint64 key) const
{
    int pos = count();
    // Stops before equal keys as well. A key above all others ends after one comparison, at
    // count().
    while (pos > 0 && m_keys[size_t(pos - 1)] >= key)
        --pos;
    return pos;
}

std::optional<Message> MessageStore::pageCursor() const
{
    std::optional<Message> best;
    std::tuple<qint64, int, QString> bestKey;
    for (const Message &m : m_rows) {
        if (m.isPending())
            continue;
        const qint64 ms = m.createdAtMs();
        if (best && ms > std::get<0>(bestKey))
            break; // storage is oldest first: later rows are newer (poll bumps only move polls newer)
        // Within one millisecond the microseconds decide, then the id: a fraction of .123100 comes
        // before .123456 (100 against 456).
        std::tuple<qint64, int, QString> key{ms, subMillisecondMicros(m.createdAtRaw()), m.id()};
        if (!best || key < bestKey) {
            best = m;
            bestKey = std::move(key);
        }
    }
    return best;
}

} // namespace kv
