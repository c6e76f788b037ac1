/*
 * Gives the inbox views their colours, icons and texts, mapping the accents and strings worked out
 * in notifrow to what is drawn. It holds no notification data; its one link to the outside is the
 * minute tick, passed on as nowChanged so that age texts can be worked out again.
 */
#include "inbox_kit.h"

#include "features/inbox/providers/notif_runs.h"
#include "utils/clock.h"
#include "utils/minute_tick.h"

namespace kv {

using notifrow::Accent;

InboxKit::InboxKit(QObject *parent) : QObject(parent)
{
    connect(&MinuteTick::instance(), &MinuteTick::ticked, this, &InboxKit::nowChanged);
}

InboxKit *InboxKit::create(QQmlEngine *, QJSEngine *)
{
    return new InboxKit;
}

QColor InboxKit::green() const
{
    return QColor(0x0E, 0x9F, 0x5D);
}

QColor InboxKit::unreadTint() const
{
    return QColor(0xE6, 0xF7, 0xEE);
}

QColor InboxKit::accentColor(const AppNotification &n) const
{
    // Done, GroupAdded and Comment share the green below. Without a default case, the compiler can
    // warn when a new accent is not handled.
    switch (notifrow::accent(n)) {
    case Accent::InProgress: return QColor(0x25, 0x63, 0xEB);
    case Accent::Other: return QColor(0x8B, 0x5C, 0xF6);
    case Accent::Done:
    case Accent::GroupAdded:
    case Accent::Comment: break;
    }
    return green();
}

QString InboxKit::accentIcon(const AppNotification &n) const
{
    switch (notifrow::accent(n)) {
    case Accent::Done: return QStringLiteral("success");
    case Accent::InProgress: return QStringLiteral("sync");
    case Accent::GroupAdded: return QStringLiteral("group");
    case Accent::Comment: return QStringLiteral("forum");
    case Accent::Other: break;
    }
    return QStringLiteral("clipboard-list");
}

QString InboxKit::secondLine(const AppNotification &n, int groupedCount, bool unread) const
{
    return notifrow::secondLine(n, groupedCount, unread);
}

QDateTime InboxKit::now() const
{
    // Goes through clock(), the same source the read marks use, and is read afresh at each call.
    return clock().now();
}

QString InboxKit::timeAgo(const QDateTime &createdAt, const QDateTime &now) const
{
    // The time comes in as an argument, so a caller that passes now() can recompute the text on
    // each nowChanged.
    return notifrow::timeAgo(createdAt, now);
}

} // namespace kv
