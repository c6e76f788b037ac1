#include "features/chat/providers/active_chat.h"

#include "providers/app_visibility.h"

namespace kv {

namespace {
std::optional<QString> &current()
{
    static std::optional<QString> id;
    return id;
}
} // namespace

std::optional<QString> activeChatGroupId()
{
    return current();
}

void setActiveChatGroupId(const QString &groupId)
{
    current() = groupId;
}

void clearActiveChatGroupId(const QString &groupId)
{
    if (current() == groupId)
        current().reset();
}

bool isViewingChat(const QString &groupId)
{
    return current() && *current() == groupId && appWindowResumed();
}

} // namespace kv
