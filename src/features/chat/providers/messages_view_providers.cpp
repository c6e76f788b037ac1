#include "features/chat/providers/messages_view_providers.h"

#include "features/chat/providers/messages_notifier.h"
#include "state/provider_scope.h"

namespace kv {

void registerChatViewProviders()
{
    ViewProviders::add(messagesProvider);
}

} // namespace kv
