// The queue's voice clips and the text that follows attachments.
#include "features/chat/attachments/chat_upload_queue.h"

#include "features/chat/composer/composer_text.h"
#include "features/chat/models/message.h"
#include "features/chat/providers/messages_notifier.h"
#include "utils/clock.h"

#include <QFile>

namespace kv {

using namespace Qt::Literals::StringLiterals;

// Uploads the recording under a name made from the current time, then sends it as an audio message
// with the length given in the job.
QCoro::Task<> ChatUploadQueue::runVoice(VoiceClip job)
{
    QPointer<ChatUploadQueue> self(this);
    beginUpload(false, 1);
    const QString name = u"voice_%1.m4a"_s.arg(clock().nowMs());
    const S3Service::Progress progress = progressReporter();
    QCoro::Task<Result<FileMetadata>> upload = m_uploadPath(job.path, name, m_groupId, u"audio/m4a"_s, progress);
    const Result<FileMetadata> stored = co_await std::move(upload);
    // Done before self is tested, so the recording is removed after success, after failure and
    // when the queue is gone. A failed clip therefore cannot be sent again from this path.
    QFile::remove(job.path);
    if (!self)
        co_return;
    if (!stored.ok()) {
        m_uploading = false;
        changed();
        Q_EMIT toastRequested(u"Gửi tin nhắn thoại thất bại: "_s + stored.error().message);
        co_return;
    }
    bool ok = false;
    QPointer<MessagesNotifier> list = messages();
    if (list) {
        QCoro::Task<bool> sending =
            list->sendFile(Message::kTypeAudio, stored.value().withDurationMs(job.durationMs), {}, {}, job.replyId);
        ok = co_await std::move(sending);
    }
    if (!self)
        co_return;
    m_uploading = false;
    m_uploadDone = 1;
    changed();
    Q_EMIT markReadRequested();
    // Also covers a missing message list, where ok was never set.
    if (!ok)
        Q_EMIT toastRequested(u"Gửi tin nhắn thoại thất bại"_s);
}

// Touches no banner state, as nothing is uploaded. Being a job of its own, the text is sent only
// after the attachments queued before it have ended.
QCoro::Task<> ChatUploadQueue::runText(Text job)
{
    QPointer<ChatUploadQueue> self(this);
    QPointer<MessagesNotifier> list = messages();
    bool ok = false;
    if (list) {
        const OutgoingText out = outgoingText(job.text);
        QCoro::Task<bool> sending = list->sendText(out.content, out.contentType, std::nullopt, job.replyId);
        ok = co_await std::move(sending);
    }
    if (!self)
        co_return;
    if (ok) {
        Q_EMIT markReadRequested();
        co_return;
    }
    Q_EMIT toastRequested(u"Gửi tin nhắn thất bại"_s);
    // Passes on the text as typed, not the converted content, so that it can go back into the
    // composer.
    Q_EMIT textSendFailed(job.text);
}

} // namespace kv
