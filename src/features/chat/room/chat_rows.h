#pragma once

#include "features/chat/models/message.h"
#include "features/chat/providers/group_read_states.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace kv {

// The loaded messages of a chat, oldest first, read by position (the message store, or a plain list).
using MessageAt = std::function<const Message &(int pos)>;

// One row of a chat room's list: a day or time divider, or a message (by its position in the
// messages given). Keys are unique: the message id, or the message id behind "day:" / "time:".
struct ChatRow
{
    enum Kind { Divider, MessageRow };
    Kind kind = MessageRow;
    int pos = -1;              // the message (for a divider: the message below it)
    QString key;
    bool isTimeDivider = false;
    bool isMine = false;
    bool firstInRun = false;
    bool lastInRun = false;

    bool operator==(const ChatRow &) const = default;
};

struct ChatRowsInput
{
    QString userId;
    bool threaded = false;   // notification channel or topic group: replies get no row
    bool reverse = true;     // newest row first (all but notification channels)
};

// Rows with their dividers and run flags. Two times share a day when their local dates are equal; a
// gap of two hours or more (7,200,000,000 µs) brings a time divider and a new run.
std::vector<ChatRow> buildChatRows(int count, const MessageAt &at, const ChatRowsInput &in);

// Where reader avatars go and which own message shows the sent check.
struct ReadPlacementInput
{
    QString userId;
    bool senderNamesShown = true;
    QList<MemberRead> readers; // the group's read states, or the one DM peer
};

struct ReadPlacement
{
    QHash<QString, QList<MemberRead>> readersByMessage;
    QString newestOwnId;       // the newest own stored message, "" when none
    bool newestOwnSeen = false;
    // The message that shows the sent check: the newest own one while nobody has read it.
    QString sentId() const { return newestOwnSeen ? QString() : newestOwnId; }
};

ReadPlacement placeReaders(int count, const MessageAt &at, const ReadPlacementInput &in);

// The same placement after messages were added at the newest end (positions `firstNew` on), worked out
// from the placement before them by looking at the new messages only (rooms that show sender names;
// other rooms are placed afresh).
ReadPlacement placeReadersAfterAppend(ReadPlacement before, int count, int firstNew, const MessageAt &at,
                                      const ReadPlacementInput &in);

// The one DM reader: the peer with the group entry's id (or ""), name (or "Người dùng") and avatar,
// when its last read time is known.
QList<MemberRead> dmPeerReader(const QString &peerId, const QString &peerName, const QString &peerAvatar,
                               const std::optional<QDateTime> &lastReadAt);

// The local calendar day of an epoch-millisecond time, as a number that differs between days.
qint64 localDayNumber(qint64 epochMs);

} // namespace kv
