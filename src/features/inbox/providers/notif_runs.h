#pragma once

#include "models/app_notification.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

// A run of notifications the inbox shows as one row: neighbouring comments on one task, or a single
// notification. Newest first, never empty.
struct NotifRun
{
    QList<AppNotification> items;

    const AppNotification &latest() const { return items.constFirst(); }
    bool hasUnread() const { return unreadCount() > 0; }
    int unreadCount() const;
    QStringList ids() const;
    // The count the row shows instead of the body: the unread count when it is 2 or more, else 0.
    int groupedCount() const;

    bool operator==(const NotifRun &other) const = default;
};

// Walks the list from the newest: a comment with a task id opens a run that takes every following
// comment on the same task; anything else is a run of its own.
QList<NotifRun> groupNotifs(const QList<AppNotification> &list);

namespace notifrow {

enum class Status { None, Done, InProgress };
// What the body says of a status change: the trimmed text after the first "đổi trạng thái:"; "Đóng task"
// or "Đã xong" is done, anything else in progress; no marker, no status.
Status statusFromBody(const QString &body);

enum class Accent { Done, InProgress, GroupAdded, Comment, Other };
// The row's colour and icon, from the notification's own body first, then its type.
Accent accent(const AppNotification &n);

// The second line: "Có <n> bình luận" (+ " mới" while unread) for a run of 2 or more unread comments,
// else the body.
QString secondLine(const AppNotification &n, int groupedCount, bool unread);

// "Vừa xong" under a minute (a time ahead included), else whole minutes, hours or days (under a week)
// ago; from a week on the local date, "dd/MM" this year and "dd/MM/yyyy" before.
QString timeAgo(const QDateTime &created, const QDateTime &now);

} // namespace notifrow

} // namespace kv
