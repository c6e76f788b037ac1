/*
 * Keeps one optional task id for the whole process in a function-local static; a new id replaces
 * the old one.
 */
#include "features/tasks/providers/active_task.h"

namespace kv {

namespace {

std::optional<QString> &held()
{
    static std::optional<QString> id;
    return id;
}

} // namespace

std::optional<QString> activeTaskId()
{
    return held();
}

void setActiveTaskId(const QString &taskId)
{
    held() = taskId;
}

void clearActiveTaskId(const QString &taskId)
{
    // An empty optional equals no string, so nothing happens when no id is held.
    if (held() == taskId)
        held().reset();
}

} // namespace kv
