#pragma once

#include <QString>

#include <optional>

namespace kv {

// The task whose detail is on screen, set by the detail view while it is open: the task list gives it no
// unread count and the live updates raise no notification for it.
std::optional<QString> activeTaskId();
void setActiveTaskId(const QString &taskId);
// Clears the value, but only while it still holds `taskId`.
void clearActiveTaskId(const QString &taskId);

} // namespace kv
