#pragma once

#include "features/chat/models/message.h"
#include "state/provider.h"

#include <QList>
#include <QString>

namespace kv {

// The 50 newest pinned messages of a group, newest first. Read once per watcher; invalidate to refresh.
extern const ProviderFamily<AsyncValue<QList<Message>>, QString> pinnedMessagesProvider;

} // namespace kv
