/*
 * Boils the chat's list entry, its loaded members and the signed-in profile down to one set of
 * flags, and picks the role change a member's card offers. Chat and viewer facts are filled first
 * because the permissions at the end combine them.
 */
#include "features/group_info/rights/group_rights.h"

namespace kv {

GroupRights GroupRights::derive(const std::optional<GroupWithPreview> &entry, const std::optional<QList<Profile>> &members,
                                const std::optional<Profile> &me)
{
    GroupRights r;
    if (entry) {
        r.known = true;
        r.type = entry->type().isEmpty() ? QStringLiteral("normal") : entry->type();
        r.notification = r.type == QLatin1String("bot");
        r.dm = entry->isDm();
        r.topic = entry->isTopicGroup();
        r.creatorId = entry->group().createdBy();
    }
    if (me) {
        r.userId = me->id();
        r.appAdmin = me->isAdmin();
    }
    // Until the members are loaded groupAdmin stays false, so mayEdit does too, even for an admin.
    if (members && !r.userId.isEmpty()) {
        for (const Profile &m : *members)
            if (m.id() == r.userId) {
                r.groupAdmin = m.role() == Profile::kRoleAdmin;
                break;
            }
    }
    // Without the empty check, a missing entry and a missing profile would compare equal and make
    // the viewer creator.
    r.creator = !r.userId.isEmpty() && r.userId == r.creatorId;
    r.mayManageMembers = (r.groupAdmin || r.appAdmin) && !r.dm && !r.topic;
    r.mayEdit = r.groupAdmin && !r.dm && r.known;
    r.mayDelete = !r.dm && (r.groupAdmin || r.creator);
    return r;
}

RoleAction roleActionFor(bool viewerGroupAdmin, bool viewerCreator, bool targetIsAdmin, bool targetIsBot,
                         bool targetIsCreator)
{
    if (viewerGroupAdmin && !targetIsAdmin && !targetIsBot)
        return RoleAction::Promote;
    // A viewer who is both admin and creator gets Demote for another admin, since the first rule
    // skips admins.
    if (viewerCreator && targetIsAdmin && !targetIsCreator && !targetIsBot)
        return RoleAction::Demote;
    return RoleAction::None;
}

} // namespace kv
