#include "features/chat/providers/group_list_hand_over.h"

namespace kv {

namespace {
GroupListHandOver *g_current = nullptr;
} // namespace

GroupListHandOver *GroupListHandOver::current()
{
    return g_current;
}

void GroupListHandOver::install(GroupListHandOver *target)
{
    g_current = target;
}

void GroupListHandOver::uninstall(GroupListHandOver *target)
{
    if (g_current == target)
        g_current = nullptr;
}

} // namespace kv
