#pragma once

namespace kv {

// Makes the chat's notifier providers watchable by views (messagesProvider by group id). Called once
// at start-up, before views load.
void registerChatViewProviders();

} // namespace kv
