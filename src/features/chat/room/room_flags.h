#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace kv {

// What a chat room allows, told from its group's type and, for announcement groups and DMs, from its
// member list. Without a type (the group not in the list yet) every flag is false.
struct RoomFlagsInput
{
    std::optional<QString> type;        // the group's type; none while the group is missing
    bool membersLoaded = false;         // the member list has arrived
    QString myGroupRole;                // the signed-in user's role in it ("" when absent)
    bool peerKnown = false;             // DM: the peer's id is known and the peer is in the member list
    QString peerStatus;                 // DM: the peer's account status
    bool hasReplyOrEdit = false;        // the composer has a reply or edit target
};

struct RoomFlags
{
    bool notificationChannel = false;   // type "bot"
    bool announcementAdmin = false;
    bool peerLocked = false;
    bool locked = false;
    bool answeringInChannel = false;
    bool composerShown = false;
    bool senderNamesShown = false;
    bool reverseList = true;            // newest at the bottom; channels read from the top
    bool composerLocked = false;
    bool dm = false;
    bool topic = false;

    bool operator==(const RoomFlags &) const = default;
};

RoomFlags roomFlags(const RoomFlagsInput &in);

// The centred notice in place of the composer of a locked room; "" when none shows.
QString roomLockNotice(const RoomFlags &flags);

// The header's status line.
struct HeaderStatusInput
{
    std::optional<QString> type;
    std::optional<QString> activeCallType;   // the group's call in its active phase
    bool peerOnline = false;
    std::optional<QDateTime> peerLastSeen;
    std::optional<int> memberCount;          // once the member list has loaded
};

struct HeaderStatus
{
    enum Dot { NoDot, Red, Green };
    QString text;
    Dot dot = NoDot;
    bool operator==(const HeaderStatus &) const = default;
};

HeaderStatus headerStatus(const HeaderStatusInput &in);

} // namespace kv
