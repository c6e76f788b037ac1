/*
 * Turns pictures and videos of a task into the items the media window shows. openTaskMedia() looks
 * up the task's title, lets taskMediaOpen() build and filter the items, and opens the window if
 * any are left. descriptionMediaEntries() prepares the same kind of entries from image addresses
 * in a description. taskMediaOpen() receives the time as a parameter, so its result does not
 * depend on reading the clock itself.
 */
#include "features/tasks/attachments/task_media.h"

#include "features/media/window/media_window_controller.h"
#include "features/tasks/attachments/attachment_services.h"
#include "features/tasks/models/task.h"
#include "features/tasks/providers/task_detail_providers.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QJsonObject>

namespace kv::tasks {

using namespace Qt::Literals::StringLiterals;

TaskMediaOpen taskMediaOpen(int index, const QList<TaskMediaEntry> &entries, const std::optional<QString> &taskTitle,
                            const QDateTime &now)
{
    TaskMediaOpen out;
    if (entries.isEmpty())
        return out;
    const int start = index < 0 || index >= entries.size() ? 0 : index;
    out.firstId = u"task-"_s + QString::number(start);
    out.title = taskTitle ? *taskTitle : u"Phương tiện"_s;
    const QString nowText = now.toLocalTime().toString(Qt::ISODateWithMs);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const TaskMediaEntry &e = entries.at(i);
        if (!isFetchableUrl(e.url)) {
            logLine(u"[task-media] "_s, u"left out an item whose address is not fetched"_s);
            continue;
        }
        MediaWindowItem item;
        // The id uses the position in entries, not in the output, to match firstId. With three
        // entries and the second refused, the ids are "task-0" and "task-2", and index 2 still
        // starts at "task-2".
        item.id = u"task-"_s + QString::number(i);
        item.type = e.isVideo ? u"video"_s : u"image"_s;
        item.url = e.url;
        item.fileName = e.name.isEmpty() ? u"file"_s : e.name;
        item.fileSize = e.size;
        // An empty type is filled in by kind, as is an empty name above; the metadata below keeps
        // the values as they came, empty ones included.
        item.mimeType = !e.mime.isEmpty() ? e.mime : e.isVideo ? u"video/mp4"_s : u"image/jpeg"_s;
        item.metadata = QJsonObject{{u"url"_s, e.url},
                                    {u"file_name"_s, e.name},
                                    {u"file_size"_s, double(e.size)},
                                    {u"mime_type"_s, e.mime}};
        item.senderName = e.senderName;
        item.senderAvatarUrl = e.senderAvatarUrl;
        item.createdAt = e.createdAt ? e.createdAt->toLocalTime().toString(Qt::ISODateWithMs) : nowText;
        out.items.append(item);
    }
    return out;
}

QList<TaskMediaEntry> descriptionMediaEntries(const Task &task, const QStringList &imageUrls)
{
    // The assigner goes first, and name and avatar come from the same person, so they never mix.
    const std::optional<MiniProfile> &who = task.assigner() ? task.assigner() : task.creator();
    QList<TaskMediaEntry> out;
    for (qsizetype i = 0; i < imageUrls.size(); ++i) {
        TaskMediaEntry e;
        e.url = imageUrls.at(i);
        e.name = u"mo-ta-"_s + QString::number(i + 1) + u".jpg"_s;
        e.mime = u"image/jpeg"_s;
        e.createdAt = task.createdAt();
        e.senderName = who ? who->displayName() : u"Mô tả nhiệm vụ"_s;
        if (who)
            e.senderAvatarUrl = who->avatarUrl();
        out.append(e);
    }
    return out;
}

void openTaskMedia(ProviderContainer &container, int index, const QList<TaskMediaEntry> &entries, const QString &taskId)
{
    if (entries.isEmpty())
        return;
    std::optional<QString> title;
    // Both the result of the read and the task inside it can be empty; in either case the title
    // stays unset and the default is used.
    if (const auto task = container.read(taskByIdProvider(taskId)); task && *task)
        title = (*task)->title();
    TaskMediaOpen open = taskMediaOpen(index, entries, title, clock().now());
    // A list that was not empty can end up so here, when each of its addresses was refused; no
    // window is opened then.
    if (open.items.isEmpty())
        return;
    openMediaWindowForItems(container, std::move(open.items), open.firstId, open.title);
}

} // namespace kv::tasks
