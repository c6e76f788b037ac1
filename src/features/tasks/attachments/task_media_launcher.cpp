/*
 * Opens description images on a tap: the task is read from the container and its description
 * parsed anew each time, so the launcher keeps no copy that could go stale.
 */
#include "features/tasks/attachments/task_media_launcher.h"

#include "features/tasks/attachments/task_media.h"
#include "features/tasks/providers/task_detail_providers.h"
#include "utils/text/task_description.h"
#include "views/provider_watch.h"

#include <QQmlEngine>

namespace kv::tasks {

void TaskMediaLauncher::componentComplete()
{
    if (ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(this)))
        m_container = &scope->container();
}

void TaskMediaLauncher::openDescriptionImage(const QString &taskId, int index)
{
    if (!m_container)
        return;
    const auto task = m_container->read(taskByIdProvider(taskId));
    if (!task || !*task)
        return;
    const TaskDescriptionParts parts = parseTaskDescription((*task)->description());
    // Each image address gives one entry in the same order, so the thumbnail's index fits the
    // entries unchanged.
    openTaskMedia(*m_container, index, descriptionMediaEntries(**task, parts.imageUrls), taskId);
}

} // namespace kv::tasks
