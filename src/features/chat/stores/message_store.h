#pragma once

#include "features/chat/models/message.h"

#include <QHash>
#include <QList>
#include <QString>

#include <deque>
#include <optional>
#include <vector>

namespace kv {

// The messages of one open chat in memory, apart from the model that shows them. Storage runs oldest
// first, so that new messages append and older pages prepend without moving the others; positions
// here are storage positions (0 is the oldest). Beside each message it keeps its sort key: its poll
// bump when it is a poll with vote notices (the newest notice's time less 1 ms), else its creation
// time (epoch ms).
//
// Looking a message up by id is O(1): every id maps to its position plus a base, and the positions
// from the first changed one on are read again only when first asked for, so an insert or removal
// never rewrites the positions of the messages after it.
class MessageStore
{
public:
    int count() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    const Message &at(int pos) const { return m_rows[size_t(pos)]; }
    qint64 keyAt(int pos) const { return m_keys[size_t(pos)]; }
    bool contains(const QString &id) const { return m_pos.contains(id); }
    // The storage position of a message, or -1.
    int posOf(const QString &id) const;
    std::optional<Message> find(const QString &id) const;
    // Newest first.
    QList<Message> newestFirst() const;

    // `oldestFirst` goes in before position `pos`; its ids must be new.
    void insert(int pos, std::vector<Message> oldestFirst);
    void remove(int pos, int n);
    // The message at `from` goes to `to` (its position afterwards).
    void move(int from, int to);
    // False when the message there is equal already.
    bool replace(int pos, const Message &m);

    qint64 sortKey(const Message &m) const;
    // Records the bumps that vote notices in `list` give their polls (a loaded poll takes its new key at
    // once); true when a bump changed.
    bool indexPollBumps(const QList<Message> &list);
    // Newest first by sort key, ties in their given order (bumps of `list` recorded first).
    QList<Message> sorted(QList<Message> list);
    bool keysInOrder() const;
    // Every message takes its current sort key (after bumps changed).
    void rekey();
    // Where a message of `key` goes: before the first message of a greater key (`afterEqual`) or of an
    // equal or greater one.
    int insertionPoint(qint64 key, bool afterEqual) const;
    // Where a live message of `key` goes, searched from the newest end (mostly it is the newest).
    int insertionPointFromNewest(qint64 key) const;

    // The oldest stored message in newest-first page order: the least (created_at, id) among the
    // messages of the oldest millisecond; pending copies do not count.
    std::optional<Message> pageCursor() const;

private:
    std::deque<Message> m_rows;
    std::deque<qint64> m_keys;
    QHash<QString, qint64> m_pollBumps; // poll message id → sort key (epoch ms)
    // id → position plus m_posBase. Exact below m_posClean; re-read from there on when first asked for.
    mutable QHash<QString, int> m_pos;
    mutable int m_posBase = 0;
    mutable int m_posClean = 0;
};

} // namespace kv
