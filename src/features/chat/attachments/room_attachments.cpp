/*
 * Connects an open room and its composer to the group's upload queue. Drops, picks and voice clips
 * come in here, are checked and where needed confirmed, and leave as jobs; dropped images and
 * files wait in the composer instead. watchQueue() follows the room's group and forwards the
 * queue's signals while this object watches it. Dialogs and scans suspend the coroutines, so they
 * test self and m_queue again before they enqueue. Pending image bytes sit in a store shared by
 * all rooms, and releaseKeys() removes those that no room shows.
 */
#include "features/chat/attachments/room_attachments.h"

#include "features/chat/attachments/attachment_intake.h"
#include "features/chat/attachments/attachment_rules.h"
#include "features/chat/composer/composer_controller.h"
#include "features/chat/image_preview/image_preview.h"
#include "features/chat/room/chat_room_controller.h"
#include "services/files/folder_archive_service.h"
#include "utils/text/formatters.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace kv {

using namespace Qt::Literals::StringLiterals;

namespace {

// Bytes of the pending images shown by the views, by key; each room keeps the keys it shows.
QHash<QString, QByteArray> &pastedStore()
{
    static QHash<QString, QByteArray> store;
    return store;
}
QHash<const RoomAttachments *, QSet<QString>> &pastedOwners()
{
    static QHash<const RoomAttachments *, QSet<QString>> owners;
    return owners;
}

// Makes keep the owner's new key set and drops bytes that nobody else shows. If two rooms show the
// same image and one lets go, the bytes stay until the other does too.
void releaseKeys(const RoomAttachments *owner, const QSet<QString> &keep)
{
    const QSet<QString> old = pastedOwners().value(owner);
    for (const QString &key : old) {
        if (keep.contains(key))
            continue;
        bool shared = false;
        for (auto it = pastedOwners().cbegin(); it != pastedOwners().cend() && !shared; ++it)
            shared = it.key() != owner && it.value().contains(key);
        if (!shared)
            pastedStore().remove(key);
    }
    // The entry is removed altogether, so a destroyed room leaves no stale pointer in the map.
    if (keep.isEmpty())
        pastedOwners().remove(owner);
    else
        pastedOwners().insert(owner, keep);
}

QStringList localPaths(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

RoomAttachments::RecorderFactory &recorderFactory()
{
    static RoomAttachments::RecorderFactory factory;
    return factory;
}

std::unique_ptr<AudioRecorder> newRecorder()
{
    // Without a factory set by a test, the real media recorder is used.
    return recorderFactory() ? recorderFactory()() : makeMediaRecorder();
}

} // namespace

RoomAttachments::RoomAttachments(QObject *parent) : RoomAttachments(newRecorder(), parent) {}

void RoomAttachments::setRecorderFactoryForTesting(RecorderFactory factory)
{
    // Affects only objects created afterwards, since the recorder is made in the constructor.
    recorderFactory() = std::move(factory);
}

RoomAttachments::RoomAttachments(std::unique_ptr<AudioRecorder> recorder, QObject *parent)
    : QObject(parent), m_voice(new VoiceRecording(std::move(recorder), this))
{
    m_voice->uploadRunning = [this] { return m_queue && m_queue->uploading(); };
    m_voice->onClip = [this](QString path, qint64 durationMs) {
        if (!m_queue) {
            // Normally runVoice() removes the recording. Without a queue no job will run, so it is
            // removed here.
            QFile::remove(path);
            return;
        }
        // Read before clearReplyTo(), which would otherwise leave nothing to reply to.
        const std::optional<QString> reply = replyId();
        if (m_room)
            m_room->clearReplyTo();
        m_queue->enqueue(ChatUploadQueue::VoiceClip{path, durationMs, reply});
    };
    connect(m_voice, &VoiceRecording::toastRequested, this, &RoomAttachments::toastRequested);
}

RoomAttachments::~RoomAttachments()
{
    releaseKeys(this, {});
}

void RoomAttachments::attach(ProviderContainer *container)
{
    // The first container is kept; later calls change nothing.
    if (m_container || !container)
        return;
    m_container = container;
    watchQueue();
}

void RoomAttachments::setRoom(ChatRoomController *room)
{
    if (m_room == room)
        return;
    if (m_room)
        disconnect(m_room, nullptr, this, nullptr);
    m_room = room;
    if (room)
        connect(room, &ChatRoomController::groupIdChanged, this, &RoomAttachments::watchQueue);
    Q_EMIT roomChanged();
    watchQueue();
}

void RoomAttachments::setComposer(ComposerController *composer)
{
    if (m_composer == composer)
        return;
    if (m_composer)
        disconnect(m_composer, nullptr, this, nullptr);
    m_composer = composer;
    if (composer)
        connect(composer, &ComposerController::pendingChanged, this, &RoomAttachments::pendingChanged);
    Q_EMIT composerChanged();
    // The pending lists are read from the composer, so a new composer means new lists for the
    // views.
    Q_EMIT pendingChanged();
}

// Called when the container, the room or the room's group changes, and does nothing until all
// three are known. So attach() and setRoom() may come in either order.
void RoomAttachments::watchQueue()
{
    if (!m_container || !m_room || m_room->groupId().isEmpty())
        return;
    // Staying on the same queue avoids connecting its signals twice, which would double each
    // toast.
    if (m_queue && m_queue->groupId() == m_room->groupId())
        return;
    // The old queue goes on with its jobs; only its signals stop reaching this room.
    if (m_queue)
        disconnect(m_queue.get(), nullptr, this, nullptr);
    m_queueSub = m_container->listen<ChatUploadQueue>(chatUploadQueueProvider(m_room->groupId()), {});
    m_queue = m_container->read(chatUploadQueueProvider(m_room->groupId()));
    if (m_queue) {
        connect(m_queue.get(), &ChatUploadQueue::toastRequested, this, &RoomAttachments::toastRequested);
        connect(m_queue.get(), &ChatUploadQueue::markReadRequested, this, [this] {
            if (m_room)
                m_room->markRead();
        });
        connect(m_queue.get(), &ChatUploadQueue::textSendFailed, this, [this](const QString &text) {
            // The text goes back only into an empty composer, so it cannot overwrite what was
            // typed meanwhile.
            if (m_composer && m_composer->text().isEmpty()) {
                m_composer->setValue(text, int(text.size()));
                Q_EMIT m_composer->valueReplaced();
            }
        });
    }
    Q_EMIT queueChanged();
}

std::optional<QString> RoomAttachments::replyId() const
{
    if (m_room && m_room->hasReplyTo())
        return m_room->replyToOrEmpty().id();
    return std::nullopt;
}

bool RoomAttachments::threaded() const
{
    return m_room && (m_room->topicGroup() || m_room->notificationChannel());
}

bool RoomAttachments::canPick() const
{
    return m_queue && !m_queue->busy();
}

// Although const, it updates the shared store: it adds the bytes of the images now pending and
// releases the keys that are no longer among them.
QStringList RoomAttachments::pendingImageKeys() const
{
    QStringList keys;
    QSet<QString> set;
    if (m_composer) {
        for (const PastedImage &image : m_composer->pendingImages()) {
            // The key is a hash of the contents, so an image pasted twice is stored once but
            // appears twice in the returned list.
            const QString key = QString::fromLatin1(QCryptographicHash::hash(image.bytes, QCryptographicHash::Sha1).toHex());
            pastedStore().insert(key, image.bytes);
            keys.append(key);
            set.insert(key);
        }
    }
    releaseKeys(this, set);
    return keys;
}

QByteArray RoomAttachments::pastedBytes(const QString &key)
{
    // An unknown or released key gives an empty array.
    return pastedStore().value(key);
}

QVariantList RoomAttachments::pendingFiles() const
{
    QVariantList rows;
    if (!m_composer)
        return rows;
    for (const ChatDraftFile &f : m_composer->pendingFiles()) {
        rows.append(QVariantMap{{u"name"_s, f.name},
                                {u"icon"_s, attachments::fileIconName(attachments::fileIcon(f.mime))}});
    }
    return rows;
}

// ---- drop and paste of files

void RoomAttachments::dropUrls(const QList<QUrl> &urls)
{
    handleDrop(localPaths(urls));
}

QCoro::Task<> RoomAttachments::handleDrop(QStringList paths)
{
    if (paths.isEmpty() || !m_queue || m_queue->busy())
        co_return;
    QPointer<RoomAttachments> self(this);
    const DropIntake intake = attachments::classifyDrop(paths);
    if (intake.failed)
        co_return;
    for (const QString &toast : intake.toasts)
        Q_EMIT toastRequested(toast);
    // Images and files only join the composer's pending lists; folders go on to the scan and
    // confirmation below.
    if (m_composer)
        m_composer->appendPending(intake.images, intake.files);
    // Read once before the first wait, so a change of reply during the dialogs does not affect
    // these folders.
    const std::optional<QString> reply = replyId();
    for (int i = 0; i < intake.folders.size(); ++i) {
        if (!self)
            co_return;
        // Folders are handled one by one, so their dialogs do not overlap. Unguarded, because the
        // first folder may already have made the queue busy and the second would then be dropped.
        // Outside a thread only the first carries the reply.
        QCoro::Task<> sending = sendFolder(intake.folders.at(i), i == 0 || threaded() ? reply : std::nullopt, false);
        co_await std::move(sending);
    }
}

// ---- pickers

void RoomAttachments::pickedFiles(const QList<QUrl> &urls)
{
    sendPickedFiles(localPaths(urls));
}

void RoomAttachments::pickedFolder(const QUrl &url)
{
    if (url.isLocalFile())
        sendFolder(url.toLocalFile(), replyId());
}

void RoomAttachments::pickedMedia(const QList<QUrl> &urls)
{
    sendMedia(localPaths(urls));
}

QCoro::Task<> RoomAttachments::sendPickedFiles(QStringList paths)
{
    if (paths.isEmpty() || !m_queue)
        co_return;
    QPointer<RoomAttachments> self(this);
    const PickIntake pick = attachments::classifyPick(paths);
    if (!pick.toast.isEmpty())
        Q_EMIT toastRequested(pick.toast);
    if (pick.accepted.isEmpty() || !m_confirm)
        co_return;
    QCoro::Task<bool> asking = m_confirm(pick.title, pick.totalBytes, pick.mime, pick.subtitle);
    const bool yes = co_await std::move(asking);
    // The room may have closed while the question was open, so everything is tested again.
    if (!self || !yes || !m_queue)
        co_return;
    m_queue->enqueue(ChatUploadQueue::FileBatch{pick.accepted, replyId(), threaded()});
}

QCoro::Task<> RoomAttachments::sendFolder(QString path, std::optional<QString> replyId, bool guarded)
{
    if (!m_queue || (guarded && m_queue->busy()))
        co_return;
    QPointer<RoomAttachments> self(this);
    const QString name = QFileInfo(path).fileName();
    QCoro::Task<Result<FolderScan>> scanning = FolderArchiveService::instance().scan(path);
    const Result<FolderScan> scan = co_await std::move(scanning);
    if (!self)
        co_return;
    // A failed scan and a folder without files give the same message.
    if (!scan.ok() || scan.value().fileCount == 0) {
        Q_EMIT toastRequested(u"Thư mục \"%1\" không có tệp nào để gửi"_s.arg(name));
        co_return;
    }
    const FolderScan found = scan.value();
    // This limit is on the contents before zipping. A folder that passes can still be refused in
    // runFolder(), where the zip is held to the limit for one file.
    if (found.totalBytes > attachments::kMaxFolderBytes) {
        Q_EMIT toastRequested(u"Thư mục quá lớn (%1) — tối đa 2 GB trước khi nén"_s.arg(Formatters::fileSize(found.totalBytes)));
        co_return;
    }
    if (!m_confirm)
        co_return;
    const QString subtitle = u"%1 tệp · %2 — nén thành .zip rồi gửi"_s.arg(found.fileCount).arg(Formatters::fileSize(found.totalBytes));
    QCoro::Task<bool> asking = m_confirm(name + u".zip"_s, found.totalBytes, u"application/zip"_s, subtitle);
    const bool yes = co_await std::move(asking);
    if (!self || !yes || !m_queue)
        co_return;
    m_queue->enqueue(ChatUploadQueue::Folder{path, found.fileCount, replyId});
}

QCoro::Task<> RoomAttachments::sendMedia(QStringList paths)
{
    if (paths.isEmpty() || !m_queue)
        co_return;
    QPointer<RoomAttachments> self(this);
    // Taken before the preview opens, so videos and images answer the same message.
    const std::optional<QString> reply = replyId();
    QStringList videos;
    QStringList images;
    attachments::splitMedia(paths, &videos, &images);
    // Videos are queued before the preview is shown, so they are sent even when it is cancelled.
    if (!videos.isEmpty())
        m_queue->enqueue(ChatUploadQueue::Videos{videos, reply, threaded()});
    if (images.isEmpty())
        co_return;
    QList<PickedImage> picked;
    for (const QString &path : std::as_const(images))
        picked.append(PickedImage{path, {}, QFileInfo(path).fileName(), attachments::imageMime(QFileInfo(path).fileName())});
    // Text already typed is offered to the preview as the caption.
    const QString proposal = m_composer ? m_composer->text().trimmed() : QString();
    QCoro::Task<std::optional<ImagePreviewResult>> previewing = previewImages(m_container, picked, proposal);
    const std::optional<ImagePreviewResult> result = co_await std::move(previewing);
    if (!self || !result || result->images.isEmpty() || !m_queue)
        co_return;
    // Cleared only if it is still the text that was offered; anything typed since then stays.
    if (m_composer && !proposal.isEmpty() && m_composer->text().trimmed() == proposal) {
        m_composer->setValue(QString(), 0);
        Q_EMIT m_composer->valueReplaced();
    }
    ChatUploadQueue::ImageBatch batch;
    for (const PickedImage &image : result->images) {
        // An image that already has its bytes is used as it is. The others are read from their
        // path below.
        if (image.inMemory()) {
            batch.images.append({image.bytes, image.name, image.mime.isEmpty() ? attachments::imageMime(image.name) : image.mime});
            continue;
        }
        QFile file(image.path);
        // Tested before readAll(), so a file that is too large is never loaded into memory.
        if (file.size() > attachments::kMaxFileBytes) {
            Q_EMIT toastRequested(attachments::tooLargeText(image.name));
            continue;
        }
        if (!file.open(QIODevice::ReadOnly))
            continue;
        batch.images.append({file.readAll(), image.name, attachments::imageMime(image.name)});
    }
    batch.caption = result->caption;
    // The videos count as earlier pieces of the same send: after two videos the images are piece
    // 2.
    batch.replyId = attachments::replyForPiece(reply, int(videos.size()), threaded());
    batch.topic = m_room && m_room->topicGroup();
    batch.threaded = threaded();
    if (m_room && !batch.images.isEmpty())
        m_room->clearReplyTo();
    // The batch may be empty when every image was skipped; runImages() then returns at once.
    m_queue->enqueue(std::move(batch));
}

} // namespace kv
