// The composer's pending attachments and their send: the part of ComposerController that hands
// attachments to the chat's upload queue.
#include "features/chat/composer/composer_controller.h"

#include "features/chat/attachments/attachment_rules.h"
#include "features/chat/attachments/chat_upload_queue.h"
#include "utils/clock.h"

namespace kv {

// Every change to the pending attachments in this part goes through here, so the lists, the saved
// draft and the signals stay in step. Passing two empty lists also empties the draft.
void ComposerController::setPending(QList<PastedImage> images, QList<ChatDraftFile> files)
{
    m_pendingImages = std::move(images);
    m_pendingFiles = std::move(files);
    if (m_attachmentDrafts && !m_groupId.isEmpty())
        m_attachmentDrafts->setAttachments(m_groupId, m_pendingFiles, m_pendingImages);
    emitSendShown();
    Q_EMIT pendingChanged();
}

void ComposerController::appendPending(const QList<PastedImage> &images, const QList<ChatDraftFile> &files)
{
    if (images.isEmpty() && files.isEmpty())
        return;
    // New items go to the end, so the indices of those already shown do not change.
    setPending(m_pendingImages + images, m_pendingFiles + files);
}

void ComposerController::removePendingImage(int index)
{
    // An index that no longer exists is ignored, for example a second removal of the last item.
    if (index < 0 || index >= m_pendingImages.size())
        return;
    QList<PastedImage> images = m_pendingImages;
    images.removeAt(index);
    setPending(images, m_pendingFiles);
}

void ComposerController::removePendingFile(int index)
{
    if (index < 0 || index >= m_pendingFiles.size())
        return;
    QList<ChatDraftFile> files = m_pendingFiles;
    files.removeAt(index);
    setPending(m_pendingImages, files);
}

void ComposerController::sendWithAttachments(const QString &text, const std::optional<QString> &replyId)
{
    // All the guards come before anything is cleared, so a refused send keeps the text and
    // attachments.
    if (!m_container || !m_room || m_groupId.isEmpty())
        return;
    std::shared_ptr<ChatUploadQueue> queue = m_container->read(chatUploadQueueProvider(m_groupId));
    if (!queue)
        return;
    // Copied first, because setPending() empties the members before the jobs are built.
    const QList<PastedImage> images = m_pendingImages;
    const QList<ChatDraftFile> files = m_pendingFiles;
    setPending({}, {});
    setValue(QString(), 0);
    Q_EMIT valueReplaced();

    const bool topic = m_room->topicGroup();
    const bool threaded = topic || m_room->notificationChannel();
    // Text becomes the caption only in a topic group with images and no files. With images and
    // files together it follows as its own Text job, after both batches.
    const bool asCaption = topic && !images.isEmpty() && files.isEmpty();
    if (!images.isEmpty()) {
        ChatUploadQueue::ImageBatch batch;
        // One time for the whole batch; the index passed with it tells the images apart.
        const qint64 now = clock().nowMs();
        for (int i = 0; i < images.size(); ++i) {
            const PastedImage &image = images.at(i);
            batch.images.append({image.bytes, attachments::pastedImageName(now, i, image.ext), image.mime});
        }
        batch.caption = asCaption ? text : QString();
        batch.replyId = replyId;
        batch.topic = topic;
        batch.threaded = threaded;
        queue->enqueue(std::move(batch));
    }
    if (!files.isEmpty()) {
        ChatUploadQueue::FileBatch batch;
        batch.files = files;
        // Outside a thread only the first job carries the reply: the images if there are any,
        // otherwise the files. In a thread every job carries it.
        batch.replyId = images.isEmpty() || threaded ? replyId : std::nullopt;
        batch.threaded = threaded;
        queue->enqueue(std::move(batch));
    }
    if (!text.isEmpty() && !asCaption)
        queue->enqueue(ChatUploadQueue::Text{text, threaded ? replyId : std::nullopt});
    // The upload has begun (or waits its turn in the queue): the reply bar closes.
    m_room->clearReplyTo();
}

} // namespace kv
