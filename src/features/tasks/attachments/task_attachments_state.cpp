/*
 * Keeps a task's attachment list and the signed-in user's id up to date through two provider
 * subscriptions, and runs removals and additions as coroutines. attach() and setTaskId() may come
 * in either order, as both end in subscribe(), which waits until it has a container and a task.
 * The actions never edit m_list themselves: it changes only in the list listener, which also
 * refills the cards. Menu additions are guarded by m_busy and drops by m_uploading, and neither
 * flag blocks the other.
 */
#include "features/tasks/attachments/task_attachments_state.h"

#include "features/tasks/actions/task_actions.h"
#include "features/tasks/attachments/attachment_services.h"
#include "features/tasks/attachments/task_media.h"
#include "features/tasks/providers/task_detail_providers.h"
#include "providers/current_user.h"
#include "providers/profiles_providers.h"
#include "services/files/html_attachment.h"
#include "views/provider_watch.h"
#include "widgets/toast_controller.h"

#include <QFileInfo>
#include <QPointer>
#include <QQmlEngine>

namespace kv::tasks {

using namespace Qt::Literals::StringLiterals;

TaskAttachmentsState::TaskAttachmentsState(QObject *parent) : QObject(parent) {}

TaskAttachmentsState::~TaskAttachmentsState() = default;

void TaskAttachmentsState::componentComplete()
{
    ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(this));
    // Without a scope this passes null, which attach() ignores, so a host can still attach a
    // container later.
    attach(scope ? &scope->container() : nullptr);
}

void TaskAttachmentsState::attach(ProviderContainer *container)
{
    // The first container that is not null stays for the life of the section; later calls have no
    // effect.
    if (!container || m_container)
        return;
    m_container = container;
    subscribe();
}

void TaskAttachmentsState::setTaskId(const QString &id)
{
    if (id == m_taskId)
        return;
    m_taskId = id;
    Q_EMIT taskIdChanged();
    subscribe();
}

void TaskAttachmentsState::subscribe()
{
    if (!m_container || m_taskId.isEmpty())
        return;
    // Each change of task subscribes again, so the former pair is dropped first; otherwise
    // listeners would pile up in m_subs.
    m_subs.clear();
    QPointer<TaskAttachmentsState> self(this);
    m_subs.push_back(m_container->listen<QString>(currentUserIdProvider, [this, self](const std::shared_ptr<QString> &me) {
        if (!self)
            return;
        // No user is stored as an empty id, which canAdd(), remove() and dropFiles() all read as
        // signed out.
        m_me = me ? *me : QString();
        m_cards.setAttachments(m_list, m_me);
        // m_me also decides canAdd(), which has no signal of its own, so busyChanged tells the
        // view to ask again.
        Q_EMIT busyChanged();
    }, true));
    m_subs.push_back(m_container->listen<AttachmentsValue>(taskAttachmentsProvider(m_taskId), [this, self](const auto &v) {
        if (!self)
            return;
        // The order of the tests matters. Loading without a value counts as Loading, while a
        // reload that still carries the former value keeps its cards on show. An error is tested
        // before a value, so a result holding both ends as Failed.
        if (!v || (v->isLoading() && !v->hasValue())) {
            m_listState = Loading;
        } else if (v->hasError()) {
            // A failed reload replaces the cards with the message.
            m_listState = Failed;
            m_list.clear();
        } else if (v->hasValue()) {
            m_list = v->value();
            m_listState = m_list.isEmpty() ? Empty : Shown;
        }
        // Runs for every outcome and before the signal, so a view reacting to listChanged finds
        // the model already matching the state.
        m_cards.setAttachments(m_list, m_me);
        Q_EMIT listChanged();
    }, true));
}

void TaskAttachmentsState::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void TaskAttachmentsState::setUploading(bool uploading)
{
    if (uploading == m_uploading)
        return;
    m_uploading = uploading;
    // Emits the same signal as setBusy(), because both properties name busyChanged as their NOTIFY
    // signal.
    Q_EMIT busyChanged();
}

QList<TaskMediaEntry> TaskAttachmentsState::mediaEntriesFor(const TaskAttachment &tapped, int *index) const
{
    // Each gallery item yields exactly one entry below, in the same order, so the gallery's index
    // is also valid for the returned list.
    const Gallery gallery = galleryFor(m_list, tapped);
    if (index)
        *index = gallery.index;
    QList<Profile> profiles;
    if (m_container) {
        // Profiles are used only if they have already loaded. Until then, and for a user who is
        // not among them, the entry keeps the default name and no avatar.
        if (const auto all = m_container->read(allProfilesProvider); all && all->hasValue())
            profiles = all->value();
    }
    QList<TaskMediaEntry> entries;
    for (const TaskAttachment &a : gallery.items) {
        TaskMediaEntry e;
        e.url = a.url();
        e.name = a.fileName();
        e.mime = a.mimeType().value_or(QString());
        e.isVideo = attachmentKind(a) == AttachmentKind::Video;
        e.size = a.fileSize();
        e.createdAt = a.createdAt();
        e.senderName = Profile::kDefaultDisplayName;
        for (const Profile &p : profiles) {
            if (p.id() == a.userId()) {
                e.senderName = p.displayName();
                e.senderAvatarUrl = p.avatarUrl();
                break;
            }
        }
        entries.append(e);
    }
    return entries;
}

void TaskAttachmentsState::open(const QString &attachmentId)
{
    const auto it = std::find_if(m_list.cbegin(), m_list.cend(), [&](const TaskAttachment &a) { return a.id() == attachmentId; });
    if (it == m_list.cend())
        return;
    // A copy, because a handler run by the calls below could replace m_list and leave the iterator
    // dangling.
    const TaskAttachment a = *it;
    switch (openTargetOf(a)) {
    case OpenTarget::Nothing:
        return;
    case OpenTarget::Media: {
        int index = 0;
        const QList<TaskMediaEntry> entries = mediaEntriesFor(a, &index);
        if (m_container)
            openTaskMedia(*m_container, index, entries, m_taskId);
        return;
    }
    case OpenTarget::Browser:
        // A page the desktop cannot take is shown inside the program instead.
        if (!openWebUrl(a.url()) && attachmentKind(a) == AttachmentKind::Html)
            Q_EMIT htmlViewerRequested(u"/tasks/"_s + QString::fromLatin1(QUrl::toPercentEncoding(m_taskId))
                                       + htmlViewerLocation(a.url(), a.fileName()));
        return;
    case OpenTarget::InAppViewer:
        // The task id is percent-encoded to stay one path segment, and htmlViewerLocation()
        // supplies the rest of the route.
        Q_EMIT htmlViewerRequested(u"/tasks/"_s + QString::fromLatin1(QUrl::toPercentEncoding(m_taskId))
                                   + htmlViewerLocation(a.url(), a.fileName()));
        return;
    case OpenTarget::External:
        openWebUrl(a.url());
        return;
    }
}

void TaskAttachmentsState::remove(const QString &attachmentId)
{
    const auto it = std::find_if(m_list.cbegin(), m_list.cend(), [&](const TaskAttachment &a) { return a.id() == attachmentId; });
    // The empty test is needed besides the comparison: with nobody signed in, m_me would equal the
    // user id of an attachment that has none.
    if (it == m_list.cend() || m_me.isEmpty() || it->userId() != m_me)
        return;
    runRemove(attachmentId);
}

// The id is taken by value because the coroutine may outlive the caller's string. Nothing of this
// object is used after the wait, so no QPointer is needed here.
QCoro::Task<> TaskAttachmentsState::runRemove(QString attachmentId)
{
    if (!m_container)
        co_return;
    const std::shared_ptr<TaskActions> actions = m_container->read(taskActionsProvider);
    QCoro::Task<Result<void>> removing = actions->deleteAttachment(m_taskId, attachmentId);
    co_await std::move(removing);
}

void TaskAttachmentsState::uploadFile(const QUrl &file)
{
    // Only local files pass, since runUpload() works from the path on disk.
    if (canAdd() && file.isLocalFile())
        runUpload(file, false);
}

void TaskAttachmentsState::uploadHtml(const QUrl &file)
{
    if (canAdd() && file.isLocalFile())
        runUpload(file, true);
}

void TaskAttachmentsState::addLink(const QString &text)
{
    if (canAdd() && !text.trimmed().isEmpty())
        runLink(text);
}

// Adds a file in two steps: the upload returns metadata, and addAttachment() then records that
// metadata on the task. The second step runs even if the section has gone meanwhile, because it
// uses only local values.
QCoro::Task<> TaskAttachmentsState::runUpload(QUrl file, bool html)
{
    QPointer<TaskAttachmentsState> self(this);
    const QString path = file.toLocalFile();
    const QString name = baseNameOfPath(path);
    const QString mime = html ? u"text/html"_s : menuUploadMime(name);
    // Copied before the first wait: if the section moves to another task during the upload, the
    // file still goes to the task it was picked for.
    const QString taskId = m_taskId;
    const QString me = m_me;
    const std::shared_ptr<TaskActions> actions = m_container->read(taskActionsProvider);
    // Set before the first wait, so canAdd() is already false when the caller regains control and
    // a second addition cannot start.
    setBusy(true);
    QCoro::Task<Result<FileMetadata>> uploading = uploadFromMenu(path, name, mime);
    const Result<FileMetadata> uploaded = co_await std::move(uploading);
    // Starts out with the upload's error, if there is one, so a single test below reports a
    // failure of either step.
    Result<void> added = uploaded.ok() ? Result<void>() : Result<void>(uploaded.error());
    if (uploaded.ok()) {
        const FileMetadata m = uploaded.value();
        QCoro::Task<Result<void>> adding = actions->addAttachment(taskId, me, m.fileName(), m.fileSize(), m.mimeType(), m.url());
        added = co_await std::move(adding);
    }
    // From here on members are touched, which is allowed only while the section exists.
    if (!self)
        co_return;
    if (!added.ok())
        ToastController::instance()->showAppError((html ? u"Tải HTML lên thất bại: "_s : u"Tải tệp lên thất bại: "_s)
                                                  + added.error().toString());
    setBusy(false);
}

QCoro::Task<> TaskAttachmentsState::runLink(QString text)
{
    QPointer<TaskAttachmentsState> self(this);
    const Result<LinkAttachment> link = linkAttachment(text);
    if (!link.ok()) {
        // A text that is no usable link ends here before the busy flag is set, so there is nothing
        // to reset.
        ToastController::instance()->showAppError(link.error().message);
        co_return;
    }
    const std::shared_ptr<TaskActions> actions = m_container->read(taskActionsProvider);
    setBusy(true);
    const LinkAttachment l = link.value();
    // A link is stored as an attachment named after its host, with size 0 and the type
    // text/uri-list.
    QCoro::Task<Result<void>> adding = actions->addAttachment(m_taskId, m_me, l.host, 0, u"text/uri-list"_s, l.url);
    const Result<void> added = co_await std::move(adding);
    if (!self)
        co_return;
    if (!added.ok())
        ToastController::instance()->showAppError(u"Thêm link thất bại: "_s + added.error().toString());
    setBusy(false);
}

void TaskAttachmentsState::dropFiles(const QList<QUrl> &files)
{
    // Discarded: nobody signed in, nothing dropped, or a batch still running.
    if (m_me.isEmpty() || files.isEmpty() || m_uploading || !m_container)
        return;
    runDrop(files);
}

// Handles the files strictly one after another. A failure shows a toast with the file's name and
// the loop goes on, so one bad file does not stop the batch.
QCoro::Task<> TaskAttachmentsState::runDrop(QList<QUrl> files)
{
    QPointer<TaskAttachmentsState> self(this);
    const QString taskId = m_taskId;
    const QString me = m_me;
    const std::shared_ptr<TaskActions> actions = m_container->read(taskActionsProvider);
    setUploading(true);
    for (const QUrl &file : files) {
        const QString path = file.toLocalFile();
        const QFileInfo info(path);
        // Addresses that are not local, folders, missing files and empty files are passed over
        // without a message. Of three files whose second has 0 bytes, the first and third are
        // uploaded.
        if (!file.isLocalFile() || !info.isFile() || info.size() == 0)
            continue;
        const QString name = baseNameOfPath(path);
        QCoro::Task<Result<FileMetadata>> uploading = uploadDropped(path, name, dropUploadMime(name));
        const Result<FileMetadata> uploaded = co_await std::move(uploading);
        Result<void> added = uploaded.ok() ? Result<void>() : Result<void>(uploaded.error());
        if (uploaded.ok()) {
            const FileMetadata m = uploaded.value();
            QCoro::Task<Result<void>> adding = actions->addAttachment(taskId, me, m.fileName(), m.fileSize(), m.mimeType(), m.url());
            added = co_await std::move(adding);
        }
        // If the section is gone the batch stops: the file in progress has been dealt with, and
        // the ones after it are not started.
        if (!self)
            co_return;
        if (!added.ok())
            ToastController::instance()->showAppError(u"Tải \""_s + name + u"\" lên thất bại: "_s + added.error().toString());
    }
    // Also reached when all the files were passed over, so the flag does not stay set and block
    // the next drop.
    if (self)
        setUploading(false);
}

} // namespace kv::tasks
