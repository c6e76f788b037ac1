#pragma once

namespace kv {

// Fills the frame's seams that the chat feature answers: the chat and notification-channel unread
// counts (badges and the launcher) and a group's type (notification taps). Watching the count keeps the group list loaded
// while the shell exists, which the in-app notifier relies on. Call once, before the root view loads.
void connectChatSources();

} // namespace kv
