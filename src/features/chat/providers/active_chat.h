#pragma once

#include <QString>

#include <optional>

namespace kv {

// The id of the group whose chat room is open, or none. The chat room sets it when it starts and, when
// it ends, clears it only if it still holds its own id.
std::optional<QString> activeChatGroupId();
void setActiveChatGroupId(const QString &groupId);
// Clears the open chat only when it is still `groupId`.
void clearActiveChatGroupId(const QString &groupId);

// The chat of `groupId` is open and the application is resumed (no lifecycle report yet counts as
// resumed, as the app starts in the foreground).
bool isViewingChat(const QString &groupId);

} // namespace kv
