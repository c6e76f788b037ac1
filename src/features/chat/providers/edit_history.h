#pragma once

#include "features/chat/models/edit_history_entry.h"
#include "state/provider.h"

#include <QList>
#include <QString>

namespace kv {

// The earlier texts of a message, newest edit first. Read once per watcher.
extern const ProviderFamily<AsyncValue<QList<EditHistoryEntry>>, QString> editHistoryProvider;

} // namespace kv
