#pragma once

#include "features/tasks/models/task.h"

#include <QColor>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariantList>

namespace kv {

// What one row of the task list shows, worked out from the task and the moment "now" so that the tile
// itself only lays it out: the struck title, the unread badge, the second line (latest comment or the
// description's preview), the people, the subtask count and the due text with its look.
class TaskTileView
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString priority MEMBER priority CONSTANT)
    Q_PROPERTY(bool struck MEMBER struck CONSTANT)
    Q_PROPERTY(QString badgeText MEMBER badgeText CONSTANT)
    Q_PROPERTY(bool hasComment MEMBER hasComment CONSTANT)
    Q_PROPERTY(bool unreadLine MEMBER unreadLine CONSTANT)
    Q_PROPERTY(QString secondLine MEMBER secondLine CONSTANT)
    Q_PROPERTY(int peopleCount MEMBER peopleCount CONSTANT)
    Q_PROPERTY(QString personName MEMBER personName CONSTANT)
    Q_PROPERTY(QString personAvatarUrl MEMBER personAvatarUrl CONSTANT)
    Q_PROPERTY(QVariantList clusterPeople MEMBER clusterPeople CONSTANT)
    Q_PROPERTY(QString clusterExtra MEMBER clusterExtra CONSTANT)
    Q_PROPERTY(QString checklistText MEMBER checklistText CONSTANT)
    Q_PROPERTY(int dueKind MEMBER dueKind CONSTANT)
    Q_PROPERTY(QString dueText MEMBER dueText CONSTANT)
    Q_PROPERTY(bool overdue MEMBER overdue CONSTANT)

public:
    // How the due reads: no due, "Đã hết hạn" (red), "Hôm nay" (green), or the date and time (neutral).
    enum DueKind { NoDue, Overdue, Today, Plain };
    Q_ENUM(DueKind)

    static constexpr int kMaxClusterAvatars = 4;
    static constexpr int kBadgeCap = 99;

    // The tile of `task` at `now` (the program clock's now in the views).
    static TaskTileView of(const Task &task, const QDateTime &now);

    bool operator==(const TaskTileView &) const = default;

    QString title;
    QString priority;
    bool struck = false;        // the task is done
    QString badgeText;          // "" for no badge; the count, or "99+" from 100
    bool hasComment = false;    // the second line is the latest comment
    bool unreadLine = false;    // ... and it is unread: the line is emphasised, the icon green
    QString secondLine;
    int peopleCount = 0;        // 0: "Chưa giao"; 1: avatar and name; more: the cluster
    QString personName;
    QString personAvatarUrl;
    QVariantList clusterPeople; // [{name, avatarUrl}] of the first four people
    QString clusterExtra;       // "+N" for the people not shown, else ""
    QString checklistText;      // "done/total", "" without subtasks
    int dueKind = NoDue;
    QString dueText;
    bool overdue = false;       // red border and glow
};

// The overlapping avatars of `count` people at radius r: each starts (2r − 8) px after the previous one.
qreal assigneeClusterOffset(int index, qreal radius);
// The width of a cluster showing `count` avatars (0 for none).
qreal assigneeClusterWidth(int count, qreal radius);

} // namespace kv

Q_DECLARE_METATYPE(kv::TaskTileView)
