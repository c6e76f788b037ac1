#pragma once

#include "state/provider.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kv {

// What the message lists of a provider container need of that container's group list: their own
// writes, so that the list's preview and order change at once, and the type of a group.
class GroupListHandOver
{
public:
    virtual ~GroupListHandOver() = default;
    // A `messages` row this client has just inserted, as the insert returned it.
    virtual void applyLocalInsert(const QJsonObject &row) = 0;
    // Part of a `messages` row this client has just edited: id, group_id, created_at (UTC ISO-8601 text),
    // content and, when the edit changed it, content_type; or, for a message hidden from the user,
    // hidden_for with the user's id instead of the content.
    virtual void applyLocalEdit(const QJsonObject &row) = 0;
    // The type of a listed group ("bot" for a notification channel), or none when it is not listed.
    virtual std::optional<QString> groupType(const QString &groupId) const = 0;
};

// Where the message lists of one provider container find its group list. Each container has its own,
// so a secondary window's message lists never reach another window's list. The group list installs
// itself while it lives; without it the hand-over does nothing and every group passes.
class GroupListLink
{
public:
    GroupListHandOver *current() const { return m_target; }
    void install(GroupListHandOver *target) { m_target = target; }
    // Clears only `target`'s own installation.
    void uninstall(GroupListHandOver *target);

    void handOverInsert(const QJsonObject &row) const;
    void handOverEdit(const QJsonObject &row) const;
    std::optional<QString> groupType(const QString &groupId) const;

private:
    GroupListHandOver *m_target = nullptr;
};

// The container's link, kept for the container's life.
extern const Provider<GroupListLink> groupListLinkProvider;

} // namespace kv
