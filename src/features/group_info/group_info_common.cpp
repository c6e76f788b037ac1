/*
 * Invalidates the provider of one group's members so the list is read again.
 */
#include "features/group_info/group_info_common.h"

#include "providers/profiles_providers.h"

namespace kv {

void reloadGroupMembers(ProviderContainer &container, const QString &groupId)
{
    container.invalidate(groupMembersProvider(groupId));
}

} // namespace kv
