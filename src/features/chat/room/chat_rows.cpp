/*
 * Turns a chat's messages, read oldest first by position, into the list's rows, and works out
 * where reader avatars and the sent check go. buildChatRows makes one pass for dividers and run
 * flags, while placeReaders walks back from the newest message for each reader.
 * placeReadersAfterAppend updates an earlier placement by looking at the added positions, and
 * falls back to placeReaders where that is not enough. Both placements share countsForReads and
 * kReadSlackMs, so a change to either must suit both.
 */
#include "features/chat/room/chat_rows.h"

#include <QTimeZone>

namespace kv {

namespace {

constexpr qint64 kRunGapMs = 2LL * 60 * 60 * 1000; // 7,200,000,000 µs
// Tolerance added to a read time: a read at 5,000 ms still covers a message created at 5,900 ms.
constexpr qint64 kReadSlackMs = 1000;

// Messages that readers and the sent check skip.
bool countsForReads(const Message &m)
{
    return !m.isPending() && !m.recalled() && m.contentType() != Message::kTypeSystem;
}

// Local days by the zone offset of each time; consecutive messages mostly share an offset, so the
// offset of the last one looked up is tried first.
class DayOf
{
public:
    qint64 operator()(qint64 ms)
    {
        if (m_valid && ms >= m_from && ms < m_to)
            return (ms + m_offsetMs) / kDayMs - (ms + m_offsetMs < 0 ? 1 : 0);
        const QDateTime t = QDateTime::fromMSecsSinceEpoch(ms);
        m_offsetMs = qint64(t.offsetFromUtc()) * 1000;
        const qint64 local = ms + m_offsetMs;
        // Division truncates towards zero, so times before day 0 need one less: local -1 gives 0,
        // then -1.
        const qint64 day = local / kDayMs - (local < 0 && local % kDayMs ? 1 : 0);
        // The offset holds for the rest of this local day when it does not change within it.
        const QDateTime start = QDateTime::fromMSecsSinceEpoch(day * kDayMs - m_offsetMs);
        const QDateTime end = QDateTime::fromMSecsSinceEpoch((day + 1) * kDayMs - m_offsetMs - 1);
        // A day whose first or last millisecond has another offset, as when clocks change, is not
        // cached, so its times are looked up one by one. At UTC+7, 61,200,000 ms is local
        // 86,400,000, day 1, and the cached range starts at 61,200,000.
        m_valid = start.offsetFromUtc() * 1000LL == m_offsetMs && end.offsetFromUtc() * 1000LL == m_offsetMs;
        m_from = day * kDayMs - m_offsetMs;
        m_to = (day + 1) * kDayMs - m_offsetMs;
        return day;
    }

private:
    static constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;
    bool m_valid = false;
    qint64 m_from = 0;
    qint64 m_to = 0;
    qint64 m_offsetMs = 0;
};

} // namespace

qint64 localDayNumber(qint64 epochMs)
{
    DayOf dayOf;
    return dayOf(epochMs);
}

// References from `at` to a message and both its neighbours are held at once, so they must stay
// valid across further calls.
std::vector<ChatRow> buildChatRows(int count, const MessageAt &at, const ChatRowsInput &in)
{
    std::vector<ChatRow> rows;
    // Guesses one divider per eight messages: 80 messages reserve 91 rows.
    rows.reserve(size_t(count) + size_t(count) / 8 + 1);
    DayOf dayOf;
    qint64 nextDay = count > 0 ? dayOf(at(0).createdAtMs()) : 0;
    for (int i = 0; i < count; ++i) {
        const Message &m = at(i);
        const qint64 ms = m.createdAtMs();
        const qint64 day = nextDay;
        const Message *older = i > 0 ? &at(i - 1) : nullptr;
        const Message *newer = i + 1 < count ? &at(i + 1) : nullptr;
        // Must run before the reply check below, because the next turn takes its day from here
        // even when this message gets no row.
        if (newer)
            nextDay = dayOf(newer->createdAtMs());
        if (in.threaded && m.replyTo())
            continue;
        bool divider = false;
        bool timeDivider = false;
        // The oldest message always opens a day. A change of day wins over the two-hour gap, so
        // 23:00 followed by 02:00 brings a day divider, not a time divider.
        if (!older) {
            divider = true;
        } else if (dayOf(older->createdAtMs()) != day) {
            divider = true;
        } else if (ms - older->createdAtMs() >= kRunGapMs) {
            divider = timeDivider = true;
        }
        if (divider) {
            ChatRow d;
            d.kind = ChatRow::Divider;
            d.pos = i;
            d.isTimeDivider = timeDivider;
            // The key follows the message below the divider, so it changes when an earlier message
            // of that day becomes the first.
            d.key = (timeDivider ? QStringLiteral("time:") : QStringLiteral("day:")) + m.id();
            rows.push_back(std::move(d));
        }
        ChatRow r;
        r.pos = i;
        r.key = m.id();
        // Without a user id nothing is the user's own, even a message with an empty sender.
        r.isMine = !in.userId.isEmpty() && m.senderId() == in.userId;
        r.firstInRun = divider || !older || older->senderId() != m.senderId();
        // Mirrors the conditions that start a new run at the newer message; change both together.
        r.lastInRun = !newer || newer->senderId() != m.senderId() || nextDay != day
                      || newer->createdAtMs() - ms >= kRunGapMs;
        rows.push_back(std::move(r));
    }
    // Dividers were pushed before their message, so after reversing each one has the index just
    // past it.
    if (in.reverse)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

// Each reader goes under the newest counted message created before their read time plus the slack,
// so a reader appears at most once per entry in the list. In rooms without sender names, a
// reader's own messages are passed over.
ReadPlacement placeReaders(int count, const MessageAt &at, const ReadPlacementInput &in)
{
    ReadPlacement out;
    bool peerWroteLast = false;
    // Where sender names are hidden, avatars are held back altogether if the newest counted
    // message is not the user's own.
    if (!in.senderNamesShown && !in.userId.isEmpty()) {
        for (int i = count - 1; i >= 0; --i) {
            const Message &m = at(i);
            if (!countsForReads(m))
                continue;
            peerWroteLast = m.senderId() != in.userId;
            break;
        }
    }
    if (!(peerWroteLast && !in.senderNamesShown)) {
        for (const MemberRead &reader : in.readers) {
            if (!reader.lastReadAt || reader.userId.isEmpty() || reader.userId == in.userId)
                continue;
            const qint64 limit = reader.lastReadAt->toMSecsSinceEpoch() + kReadSlackMs;
            for (int i = count - 1; i >= 0; --i) {
                const Message &m = at(i);
                if (!countsForReads(m))
                    continue;
                if (!in.senderNamesShown && m.senderId() == reader.userId)
                    continue;
                if (m.createdAtMs() < limit) {
                    out.readersByMessage[m.id()].append(reader);
                    break;
                }
            }
        }
    }
    // Runs even when avatars were held back. Only the newest own counted message matters, and one
    // other reader who has reached it is enough to mark it seen.
    if (!in.userId.isEmpty()) {
        for (int i = count - 1; i >= 0; --i) {
            const Message &m = at(i);
            if (countsForReads(m) && m.senderId() == in.userId) {
                out.newestOwnId = m.id();
                for (const MemberRead &reader : in.readers) {
                    if (reader.lastReadAt && !reader.userId.isEmpty() && reader.userId != in.userId
                        && reader.lastReadAt->toMSecsSinceEpoch() + kReadSlackMs >= m.createdAtMs()) {
                        out.newestOwnSeen = true;
                        break;
                    }
                }
                break;
            }
        }
    }
    return out;
}

// `before` must be the placement for positions below `firstNew` with the same readers; readers who
// reach none of the new messages keep their old place.
ReadPlacement placeReadersAfterAppend(ReadPlacement before, int count, int firstNew, const MessageAt &at,
                                      const ReadPlacementInput &in)
{
    // Without sender names, a new message can remove every avatar, so looking at the new positions
    // alone would not do.
    if (!in.senderNamesShown || firstNew <= 0)
        return placeReaders(count, at, in);
    // Turns the placement round, so a reader's old message is found without searching the lists.
    QHash<QString, QString> placedUnder; // reader id → message id
    for (auto it = before.readersByMessage.cbegin(); it != before.readersByMessage.cend(); ++it)
        for (const MemberRead &r : it.value())
            placedUnder.insert(r.userId, it.key());
    for (const MemberRead &reader : in.readers) {
        if (!reader.lastReadAt || reader.userId.isEmpty() || reader.userId == in.userId)
            continue;
        const qint64 limit = reader.lastReadAt->toMSecsSinceEpoch() + kReadSlackMs;
        for (int i = count - 1; i >= firstNew; --i) {
            const Message &m = at(i);
            if (!countsForReads(m) || m.createdAtMs() >= limit)
                continue;
            const QString previous = placedUnder.value(reader.userId);
            if (!previous.isEmpty()) {
                QList<MemberRead> &list = before.readersByMessage[previous];
                list.removeIf([&reader](const MemberRead &r) { return r.userId == reader.userId; });
                // Drops the emptied entry, as placeReaders never leaves a message with an empty
                // list.
                if (list.isEmpty())
                    before.readersByMessage.remove(previous);
            }
            before.readersByMessage[m.id()].append(reader);
            break;
        }
    }
    // With no new own message, the earlier id and seen state stand.
    for (int i = count - 1; i >= firstNew && !in.userId.isEmpty(); --i) {
        const Message &m = at(i);
        if (countsForReads(m) && m.senderId() == in.userId) {
            before.newestOwnId = m.id();
            before.newestOwnSeen = false;
            for (const MemberRead &reader : in.readers) {
                if (reader.lastReadAt && !reader.userId.isEmpty() && reader.userId != in.userId
                    && reader.lastReadAt->toMSecsSinceEpoch() + kReadSlackMs >= m.createdAtMs()) {
                    before.newestOwnSeen = true;
                    break;
                }
            }
            break;
        }
    }
    return before;
}

// An empty name or avatar leaves that field at its default. An empty peer id is kept here, but the
// placement functions skip such a reader.
QList<MemberRead> dmPeerReader(const QString &peerId, const QString &peerName, const QString &peerAvatar,
                               const std::optional<QDateTime> &lastReadAt)
{
    if (!lastReadAt || !lastReadAt->isValid())
        return {};
    MemberRead r;
    r.userId = peerId;
    if (!peerName.isEmpty())
        r.displayName = peerName;
    if (!peerAvatar.isEmpty())
        r.avatarUrl = peerAvatar;
    r.lastReadAt = lastReadAt;
    return {r};
}

} // namespace kv
