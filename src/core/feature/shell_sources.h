#pragma once

#include "models/app_notification.h"
#include "state/provider.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace kv {

// Where the app frame reads what other features own: the badge counts, the system notifications of
// the bell, the task selection, the group list and the services the shell and the rail keep alive.
// Each feature fills its entries once at start-up, before the first view loads (from its descriptor,
// feature/feature_descriptor.h); an entry left empty reads as nothing (a count of 0, an empty list,
// no action).
struct ShellSources
{
    // Delivers a count now and on every change, for as long as `ref`'s build lives.
    using CountSource = std::function<void(Ref &ref, std::function<void(int)> deliver)>;

    // Badge counts by key (the kBadge… names below).
    QHash<QString, CountSource> badges;

    // The user's system notifications, newest first, now and on every change.
    std::function<void(Ref &ref, std::function<void(const QList<AppNotification> &)> deliver)> systemNotifications;
    std::function<void(Ref &ref, const QString &notificationId)> markSystemNotificationRead;
    std::function<void(Ref &ref)> markAllSystemNotificationsRead;

    // Selects a task in the tasks branch's detail panel (wide windows).
    std::function<void(Ref &ref, const QString &taskId)> selectTask;
    // The `type` of a group in the user's group list, or none when the list has no value or lacks it.
    std::function<std::optional<QString>(Ref &ref, const QString &groupId)> groupType;
    // The display name and avatar of a group in the user's group list (a one-to-one chat's are the
    // peer's), or none when the list has no value or lacks it.
    struct GroupFace
    {
        std::optional<QString> displayName;
        std::optional<QString> displayAvatar;
    };
    std::function<std::optional<GroupFace>(Ref &ref, const QString &groupId)> groupFace;

    // Watches made while the branch shell exists (in-app notifier, call event listener, local agent, ...)
    // and while the navigation rail is shown (wide windows only: nothing a signed-in user needs at every
    // width). Each returns the subscription that keeps it alive.
    using KeepAlive = std::function<ProviderSubscription(ProviderContainer &container)>;
    std::vector<KeepAlive> shellServices;
    std::vector<KeepAlive> railServices;
};

// The badges the shell shows.
inline const QString kBadgeNotifUnread = QStringLiteral("notifUnread");           // notification channels' unread count
inline const QString kBadgeChatUnread = QStringLiteral("chatUnread");             // chat unread count
inline const QString kBadgeTaskCount = QStringLiteral("taskCount");               // tasks with unread comments
inline const QString kBadgePendingApprovals = QStringLiteral("pendingApprovals"); // -1 while loading or failed
inline const QString kBadgeTodayEvents = QStringLiteral("todayEvents");           // today's remaining events

ShellSources &shellSources();

} // namespace kv
