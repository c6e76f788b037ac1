#pragma once

#include "features/chat/models/group.h"
#include "models/profile.h"

#include <QList>
#include <QString>

#include <optional>

namespace kv {

// What the signed-in user may see and do on one chat's information, derived from the list entry (none
// when the chat is not in the user's list), the loaded members (none while they load or after they
// failed) and the user's own profile. Views only show or hide what this says; the backend decides
// whether a write is accepted.
struct GroupRights
{
    // The chat.
    bool known = false;       // the entry is in the user's list
    bool notification = false; // type "bot"
    bool dm = false;
    bool topic = false;
    QString type = QStringLiteral("normal");
    QString creatorId;

    // The viewer.
    QString userId;
    bool groupAdmin = false;
    bool creator = false;
    bool appAdmin = false;

    bool mayManageMembers = false;
    bool mayEdit = false;
    bool mayDelete = false;

    // The page's controls.
    bool showsMuteAndPin() const { return !topic; }
    bool muteAndPinEnabled() const { return known; }
    bool showsStats() const { return notification; }
    bool showsCopyId() const { return notification && creator; }
    bool showsPinnedRow() const { return !notification; }
    bool showsMembers() const { return !dm; }
    bool showsBottomBar() const { return !dm; }
    bool showsTypeLine() const { return !dm; }
    bool mayChangeAvatar() const { return groupAdmin && !dm; }

    // One member's tile and card.
    bool isSelf(const Profile &member) const { return member.id() == userId; }
    bool mayMuteMember(const Profile &member) const { return mayManageMembers && !isSelf(member) && !member.isBot(); }
    bool mayMessage(const Profile &member) const { return !isSelf(member) && !member.isBot(); }
    bool mayRemove(const Profile &member) const
    {
        return groupAdmin && !dm && !isSelf(member) && !member.isBot() && (creator || member.id() != creatorId);
    }

    static GroupRights derive(const std::optional<GroupWithPreview> &entry, const std::optional<QList<Profile>> &members,
                              const std::optional<Profile> &me);
};

// The role bar of a member's card: promote, demote or nothing, by the first rule that holds.
enum class RoleAction { None, Promote, Demote };
RoleAction roleActionFor(bool viewerGroupAdmin, bool viewerCreator, bool targetIsAdmin, bool targetIsBot,
                         bool targetIsCreator);

} // namespace kv
