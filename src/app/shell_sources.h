#pragma once

#include "models/app_notification.h"
#include "state/provider.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace kv {

// Where the app frame reads what other features own: the badge counts, the system notifications of
// the bell, the task selection, the group list and the services the shell and the rail keep alive.
// Each feature fills its entries once at start-up, before the first view loads; an entry left empty
// reads as nothing (a count of 0, an empty list, no action).
struct ShellSources
{
    // Delivers a count now and on every change, for as long as `ref`'s build lives.
    using CountSource = std::function<void(Ref &ref, std::function<void(int)> deliver)>;

    CountSource notifUnreadCount;     // notification channels' unread count
    CountSource chatUnreadCount;      // chat unread count
    CountSource myTaskCount;          // tasks with unread comments
    CountSource pendingApprovalCount; // leave requests waiting for the user; deliver -1 while loading or failed
    CountSource todayEventCount;      // today's remaining calendar events

    // The user's system notifications, newest first, now and on every change.
    std::function<void(Ref &ref, std::function<void(const QList<AppNotification> &)> deliver)> systemNotifications;
    std::function<void(Ref &ref, const QString &notificationId)> markSystemNotificationRead;
    std::function<void(Ref &ref)> markAllSystemNotificationsRead;

    // Selects a task in the tasks branch's detail panel (wide windows).
    std::function<void(Ref &ref, const QString &taskId)> selectTask;
    // The `type` of a group in the user's group list, or none when the list has no value or lacks it.
    std::function<std::optional<QString>(Ref &ref, const QString &groupId)> groupType;

    // Watches made while the branch shell exists (in-app notifier, call event listener, ...) and while
    // the navigation rail is shown (local agent). Each returns the subscription that keeps it alive.
    using KeepAlive = std::function<ProviderSubscription(ProviderContainer &container)>;
    std::vector<KeepAlive> shellServices;
    std::vector<KeepAlive> railServices;

    // The page that a route names, for features that have a view: page name → QML file URL.
    // (See PageRegistry.)
};

ShellSources &shellSources();

} // namespace kv
