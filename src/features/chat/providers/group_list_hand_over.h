#pragma once

#include <QJsonObject>

namespace kv {

// How the message list hands its own writes to the group list, so the list's preview and order change
// at once. The group list installs itself while it lives; without it the hand-over is a no-op.
class GroupListHandOver
{
public:
    virtual ~GroupListHandOver() = default;
    // A `messages` row this client has just inserted, as the insert returned it.
    virtual void applyLocalInsert(const QJsonObject &row) = 0;
    // Part of a `messages` row this client has just edited: id, group_id, created_at (UTC ISO-8601 text),
    // content and, when the edit changed it, content_type.
    virtual void applyLocalEdit(const QJsonObject &row) = 0;

    static GroupListHandOver *current();
    // The group list registers itself (and clears only its own registration).
    static void install(GroupListHandOver *target);
    static void uninstall(GroupListHandOver *target);
};

} // namespace kv
