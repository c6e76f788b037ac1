/*
 * Brings picked, dropped and pasted files into the composer's pending list. The three routes
 * filter their input through topics functions and end in addPending(), which updates the list, its
 * model and the listeners together. Dropped folders take longer, since each is zipped in a
 * coroutine before it can be added.
 */
#include "features/topics/page/topic_thread_state.h"

#include "services/files/folder_archive_service.h"

namespace kv {

using namespace Qt::Literals::StringLiterals;

namespace {
// URLs that are not local files are skipped silently.
QStringList localPaths(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &u : urls) {
        if (u.isLocalFile())
            paths.append(u.toLocalFile());
    }
    return paths;
}
} // namespace

void TopicThreadState::addPending(const QList<topics::PendingAttachment> &list)
{
    // Nothing accepted means no signal.
    if (list.isEmpty())
        return;
    m_pendingList.append(list);
    m_pending->setList(m_pendingList);
    Q_EMIT composerChanged();
}

void TopicThreadState::addPickedFiles(const QList<QUrl> &urls)
{
    addPickedPaths(localPaths(urls));
}

void TopicThreadState::addPickedPaths(const QStringList &paths)
{
    const topics::Intake in = topics::intakePicked(paths);
    for (const QString &e : in.errors)
        Q_EMIT toastRequested(e, true);
    addPending(in.accepted);
}

void TopicThreadState::addDroppedFiles(const QList<QUrl> &urls)
{
    const QStringList paths = localPaths(urls);
    if (paths.isEmpty())
        return;
    QCoro::Task<> task = addDroppedPaths(paths);
    Q_UNUSED(task);
}

// The paths are taken by value because a reference could dangle once the coroutine waits.
QCoro::Task<> TopicThreadState::addDroppedPaths(QStringList paths)
{
    std::shared_ptr<bool> alive = m_alive;
    QList<topics::PendingAttachment> accepted;
    FolderArchiveService *archives = m_archives ? m_archives : &FolderArchiveService::instance();
    QPointer<TopicThreadState> self(this);
    // These callbacks may run after the state is gone: the toasts check a QPointer, and the last
    // one reports whether the state still lives.
    topics::ZipToasts toasts{
        [self](const QString &t) { if (self) Q_EMIT self->toastRequested(t, false); },
        [self](const QString &t) { if (self) Q_EMIT self->toastRequested(t, true); },
        [alive] { return *alive; }};
    // The items one after the other, in order; the accepted ones are added together at the end.
    for (const QString &path : paths) {
        // Each path is taken in alone, so file, folder, file ends up as file, zip, file.
        const topics::Intake in = topics::intakeDropped({path});
        for (const QString &e : in.errors)
            Q_EMIT toastRequested(e, true);
        accepted.append(in.accepted);
        for (const QString &folder : in.folders) {
            QCoro::Task<std::optional<topics::PendingAttachment>> zipping = topics::zipDroppedFolder(folder, archives, toasts);
            std::optional<topics::PendingAttachment> zipped = co_await std::move(zipping);
            if (!*alive)
                co_return;
            // A folder that yields no archive is left out and the rest go on.
            if (zipped)
                accepted.append(*zipped);
        }
    }
    addPending(accepted);
}

void TopicThreadState::addPastedImages(const QVariantList &images)
{
    QList<PastedImage> list;
    for (const QVariant &v : images) {
        if (v.canConvert<PastedImage>())
            list.append(v.value<PastedImage>());
    }
    addPending(topics::fromPastedImages(list));
}

void TopicThreadState::removePending(int index)
{
    // Removal is refused during a send, though adding is not; sendNow() sorts out additions by id
    // afterwards.
    if (m_sending || index < 0 || index >= m_pendingList.size())
        return;
    m_pendingList.removeAt(index);
    m_pending->setList(m_pendingList);
    Q_EMIT composerChanged();
}

} // namespace kv
