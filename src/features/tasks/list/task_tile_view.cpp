/*
 * Reduces a task and a given moment to the ready-made strings and flags that a list row shows. The
 * caller supplies the moment, so nothing here reads a clock, and texts that depend on time go
 * stale until the view is built again. Two free functions add the geometry of overlapping avatars.
 */
#include "features/tasks/list/task_tile_view.h"

#include "utils/text/formatters.h"
#include "utils/text/task_description.h"

#include <QVariantMap>

namespace kv {

TaskTileView TaskTileView::of(const Task &task, const QDateTime &now)
{
    TaskTileView v;
    v.title = task.title();
    v.priority = task.priority();
    v.struck = task.status() == TaskStatus::kDone;

    const QString comment = task.lastCommentContent().value_or(QString()).trimmed();
    v.hasComment = !comment.isEmpty();
    const bool unread = task.commentUnread() > 0;
    // An unread count without comment text, missing or only blanks, gives neither emphasis nor
    // badge.
    v.unreadLine = v.hasComment && unread;
    if (v.unreadLine)
        v.badgeText = task.commentUnread() > kBadgeCap ? QStringLiteral("99+") : QString::number(task.commentUnread());
    if (v.hasComment) {
        const QString author = task.lastCommentAuthor().value_or(QString());
        v.secondLine = author.isEmpty() ? comment : author + QStringLiteral(": ") + comment;
    } else {
        v.secondLine = taskDescriptionPreview(task.description());
    }

    const QList<MiniProfile> people = task.assigneeList();
    v.peopleCount = int(people.size());
    if (people.size() == 1) {
        v.personName = people.first().displayName();
        v.personAvatarUrl = people.first().avatarUrl().value_or(QString());
    } else if (people.size() > 1) {
        for (qsizetype i = 0; i < people.size() && i < kMaxClusterAvatars; ++i)
            v.clusterPeople.append(QVariantMap{{QStringLiteral("name"), people.at(i).displayName()},
                                               {QStringLiteral("avatarUrl"), people.at(i).avatarUrl().value_or(QString())}});
        // Six people give four avatars and "+2"; exactly four leave this empty.
        if (people.size() > kMaxClusterAvatars)
            v.clusterExtra = QStringLiteral("+") + QString::number(people.size() - kMaxClusterAvatars);
    }

    if (task.checklistTotal() > 0)
        v.checklistText = QString::number(task.checklistDone()) + QLatin1Char('/') + QString::number(task.checklistTotal());

    // Tested before the day, so a due that passed earlier today reads as overdue on an open task.
    // A task that is not open falls through to the other two looks.
    v.overdue = task.isOpen() && task.dueDate() && *task.dueDate() < now;
    if (const auto due = task.dueDate()) {
        if (v.overdue) {
            v.dueKind = Overdue;
            v.dueText = QStringLiteral("Đã hết hạn");
        } else if (due->date() == now.toLocalTime().date()) {
            v.dueKind = Today;
            v.dueText = QStringLiteral("Hôm nay");
        } else {
            v.dueKind = Plain;
            v.dueText = Formatters::dateTime(*due);
        }
    }
    return v;
}

qreal assigneeClusterOffset(int index, qreal radius)
{
    return index * (2 * radius - 8);
}

qreal assigneeClusterWidth(int count, qreal radius)
{
    // Each avatar but the last adds one step, and the last its full disc: three at radius 10 take
    // 2 * 12 + 20 = 44.
    return count <= 0 ? 0 : (count - 1) * (2 * radius - 8) + 2 * radius;
}

} // namespace kv
