#pragma once

#include "features/media/models/media_window_payload.h"
#include "features/tasks/models/task.h"
#include "state/provider.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv::tasks {

// One picture or video a task screen hands to the media window: an attachment, a comment's media or a
// description image.
struct TaskMediaEntry
{
    std::optional<QDateTime> createdAt;
    bool isVideo = false;
    QString mime;
    QString name;
    std::optional<QString> senderAvatarUrl;
    QString senderName;
    qint64 size = 0;
    QString url;
};

// What the media window is sent for `entries` opened at `index`: the items "task-<i>" (i counting every
// entry), the id to start at ("task-0" for an index outside the list) and the title. Entries whose URL
// the program does not fetch (not https, or http where not allowed) are left out and logged. Entries
// without a time carry `now` (local time, ISO-8601).
struct TaskMediaOpen
{
    QList<MediaWindowItem> items;
    QString firstId;
    QString title;
};
TaskMediaOpen taskMediaOpen(int index, const QList<TaskMediaEntry> &entries, const std::optional<QString> &taskTitle,
                            const QDateTime &now);

// The description images of a task as media entries: "mo-ta-<n>.jpg" (n from 1), "image/jpeg", the task's
// creation time, and the assigner's (else the creator's) name and avatar, "Mô tả nhiệm vụ" without either.
QList<TaskMediaEntry> descriptionMediaEntries(const Task &task, const QStringList &imageUrls);

// Opens the task's pictures and videos in the media window under the task's title ("Phương tiện" when the
// task is not in the loaded list) and returns at once. Nothing for an empty list.
void openTaskMedia(ProviderContainer &container, int index, const QList<TaskMediaEntry> &entries,
                   const QString &taskId);

} // namespace kv::tasks
