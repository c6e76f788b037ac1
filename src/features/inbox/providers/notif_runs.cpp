/*
 * Folds a newest-first list into the runs shown as inbox rows, and derives a row's colour, second
 * line and age text. Nothing here reads the clock, so the caller passes the current time in. A
 * run's groupedCount feeds secondLine, where a value below 2 selects the body.
 */
#include "features/inbox/providers/notif_runs.h"

namespace kv {

int NotifRun::unreadCount() const
{
    return int(std::count_if(items.cbegin(), items.cend(), [](const AppNotification &n) { return n.isUnread(); }));
}

QStringList NotifRun::ids() const
{
    QStringList out;
    for (const AppNotification &n : items)
        out.append(n.id());
    return out;
}

int NotifRun::groupedCount() const
{
    const int unread = unreadCount();
    return unread >= 2 ? unread : 0;
}

namespace {

bool opensRun(const AppNotification &n)
{
    return n.type() == u"comment" && n.taskId() && !n.taskId()->isEmpty();
}

} // namespace

QList<NotifRun> groupNotifs(const QList<AppNotification> &list)
{
    QList<NotifRun> runs;
    // Only neighbours merge. For comments on A, A, B, A the inner loop moves i from 0 to 1 and the
    // step after it to 2, giving runs of 2, 1 and 1; the last A stays apart so that the rows keep
    // the list's order.
    for (qsizetype i = 0; i < list.size();) {
        NotifRun run;
        run.items.append(list.at(i));
        if (opensRun(list.at(i))) {
            const QString task = *list.at(i).taskId();
            while (i + 1 < list.size() && list.at(i + 1).type() == u"comment" && list.at(i + 1).taskId() == task)
                run.items.append(list.at(++i));
        }
        runs.append(std::move(run));
        ++i;
    }
    return runs;
}

namespace notifrow {

Status statusFromBody(const QString &body)
{
    static const QString marker = QStringLiteral("đổi trạng thái:");
    const qsizetype at = body.indexOf(marker);
    if (at < 0)
        return Status::None;
    const QString status = body.mid(at + marker.size()).trimmed();
    // The match is exact after trimming, so a marker with nothing behind it also counts as in
    // progress.
    return status == u"Đóng task" || status == u"Đã xong" ? Status::Done : Status::InProgress;
}

Accent accent(const AppNotification &n)
{
    // The status wins over the type: a comment whose body holds the marker gets the status accent,
    // not Comment.
    switch (statusFromBody(n.body())) {
    case Status::Done: return Accent::Done;
    case Status::InProgress: return Accent::InProgress;
    case Status::None: break;
    }
    if (n.type() == u"group_added")
        return Accent::GroupAdded;
    if (n.type() == u"comment")
        return Accent::Comment;
    return Accent::Other;
}

QString secondLine(const AppNotification &n, int groupedCount, bool unread)
{
    if (groupedCount >= 2)
        return QStringLiteral("Có %1 bình luận").arg(groupedCount) + (unread ? QStringLiteral(" mới") : QString());
    return n.body();
}

QString timeAgo(const QDateTime &created, const QDateTime &now)
{
    // Negative for a time ahead and 0 for an invalid date, so both end in the first branch. The
    // divisions below drop the remainder: 5400 seconds give 5400 / 3600 = 1 hour.
    const qint64 seconds = created.secsTo(now);
    if (seconds < 60)
        return QStringLiteral("Vừa xong");
    if (seconds < 3600)
        return QString::number(seconds / 60) + QStringLiteral(" phút trước");
    if (seconds < 86400)
        return QString::number(seconds / 3600) + QStringLiteral(" giờ trước");
    // Beyond a week a count of days says little ("651 ngày trước"): the date, as the chat list shows it.
    if (seconds < 7 * 86400)
        return QString::number(seconds / 86400) + QStringLiteral(" ngày trước");
    const QDateTime local = created.toLocalTime();
    // Both years are taken in local time, like the printed date, so the short form fits what the
    // user sees around New Year.
    return local.toString(local.date().year() == now.toLocalTime().date().year() ? u"dd/MM" : u"dd/MM/yyyy");
}

} // namespace notifrow

} // namespace kv
