#pragma once

// How one realtime row changes one entry of the group list. Pure functions: the caller supplies what
// the row does not carry (who the user is, whether the chat is on screen, the sender's display name),
// and publishes the result when it differs from the entry.

#include "features/chat/models/group.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

namespace kv::group_patches {

// The display name of a sender id; none for the user's own messages or when unknown.
using SenderNames = std::function<std::optional<QString>(const std::optional<QString> &senderId)>;

// A new message of the entry's group (a `messages` INSERT row, or the user's own send). It becomes the
// last message (and, in a topic group, the topic post when it replies to nothing), keeping what the row
// lacks; the unread count is 0 while the chat is on screen and grows by one for a message of someone
// else otherwise; who saw the last message starts over unless the row is that message again.
GroupWithPreview::Data afterInsert(const GroupWithPreview &entry, const QJsonObject &row, const QString &userId,
                                   bool viewing, const SenderNames &senderName);

struct UpdatePatch
{
    GroupWithPreview::Data data;
    // A recall while the entry counts unread messages (how many are left only the backend knows), or
    // the shown message hidden from the user.
    bool reconcile = false;
};

// A changed message (a `messages` UPDATE row, or the user's own edit). A recall marks the last message
// or the topic post recalled; another change of either takes the row's content, type and metadata. The
// last message is known by its id, or, after a full load (which does not carry it), by a creation time
// at or after the entry's. When the row is hidden from `userId` ("Gỡ ở phía tôi") and is either of
// them, nothing changes but the backend is asked again: only it knows what shows in its place.
UpdatePatch afterUpdate(const GroupWithPreview &entry, const QJsonObject &row, const QString &userId = {});

struct OwnRowPatch
{
    GroupWithPreview::Data data;
    // The pin changed: the entry may have to move.
    bool resort = false;
};

// The user's own group_members row, changed elsewhere: mute, pin and tag taken over (a row without a
// boolean muted or pinned keeps them, one without tag_id keeps the tag), and a read mark at or after the
// last message clears the unread count.
OwnRowPatch afterOwnMemberRow(const GroupWithPreview &entry, const QJsonObject &row);

// Another member's group_members row: a direct chat takes it as the peer's read mark, and a member
// (`memberId`, may be empty) who read the user's own last message, up to a second before it (clocks
// differ), joins who saw it.
GroupWithPreview::Data afterPeerMemberRow(const GroupWithPreview &entry, const QString &userId,
                                          const QString &memberId, const QJsonObject &row);

} // namespace kv::group_patches
