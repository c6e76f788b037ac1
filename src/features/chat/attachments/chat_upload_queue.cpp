/*
 * Sends one chat group's attachments one job after another. enqueue() appends to m_jobs and starts
 * drain() when nothing is running; drain() picks the run method by the job's type, and that method
 * uploads and then creates the message through messages(). The upload and zip members are shared
 * banner state, so a job that sets m_uploading or m_zipping must clear it again before it ends.
 * The queue can be destroyed while a coroutine is suspended, so the coroutines keep a QPointer to
 * it and test it before they use members again.
 */
#include "features/chat/attachments/chat_upload_queue.h"

#include "features/chat/attachments/attachment_rules.h"
#include "features/chat/composer/composer_text.h"
#include "features/chat/models/message.h"
#include "features/chat/providers/messages_notifier.h"
#include "services/files/folder_archive_service.h"
#include "services/images/network_image_cache.h"
#include "services/media/compress_image.h"
#include "services/uploads/api_service.h"
#include "utils/log.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace kv {

using namespace Qt::Literals::StringLiterals;

const ProviderFamily<ChatUploadQueue, QString> chatUploadQueueProvider{
    u"chatUploadQueueProvider"_s,
    [](Ref &ref, const QString &groupId) { return std::make_shared<ChatUploadQueue>(ref, groupId); },
    ProviderLifetime::KeepAlive};

namespace {
// Merges several lambdas into one callable, so std::visit selects the lambda by the job's type. A
// Job alternative without a lambda does not compile.
template<class... Ts>
struct Overloaded : Ts...
{
    using Ts::operator()...;
};
} // namespace

// The state of one image batch, shared by its workers.
struct ChatUploadQueue::Shared
{
    // An entry is emptied when a worker takes it; the list keeps its size, so indices stay valid.
    QList<UploadImage> images;
    // Same indices as images; an entry stays empty when that upload failed.
    QList<std::optional<FileMetadata>> slots;
    // Index of the next image to take. It is read and advanced with no co_await in between, so two
    // workers cannot take the same image.
    int next = 0;
    int failed = 0;
};

ChatUploadQueue::ChatUploadQueue(Ref ref, QString groupId, QObject *parent)
    : QObject(parent), m_ref(std::move(ref)), m_groupId(std::move(groupId))
{
    // The service instance is looked up at each upload, not when the queue is built.
    m_uploadBytes = [](QByteArray bytes, QString name, QString group, QString mime, S3Service::Progress p) {
        return ApiService::instance()->uploadChatFile(std::move(bytes), std::move(name), std::move(group),
                                                      std::move(mime), std::move(p));
    };
    m_uploadPath = [](QString path, QString name, QString group, QString mime, S3Service::Progress p) {
        return ApiService::instance()->uploadChatFileFromPath(std::move(path), std::move(name), std::move(group),
                                                              std::move(mime), std::move(p));
    };
}

ChatUploadQueue::~ChatUploadQueue() = default;

void ChatUploadQueue::setUploaders(UploadBytes bytes, UploadPath path)
{
    m_uploadBytes = std::move(bytes);
    m_uploadPath = std::move(path);
}

void ChatUploadQueue::setZipRoot(const QString &dir)
{
    // Read when a folder job starts, so a job already zipping keeps its directory.
    m_zipRoot = dir;
}

QString ChatUploadQueue::bannerText() const
{
    // The values are matched by position: their order must follow the fields of the struct that
    // attachments::bannerText takes.
    return attachments::bannerText({m_zipping, m_zipName, m_uploadIsImages, m_uploadTotal, m_uploadDone,
                                    m_fileBatchTotal, m_fileBatchIndex});
}

QString ChatUploadQueue::bannerIcon() const
{
    // Zipping is tested first because m_uploadIsImages still holds the kind of the previous upload
    // while a folder is being zipped.
    if (m_zipping)
        return u"folder"_s;
    return m_uploadIsImages ? u"image"_s : u"paperclip"_s;
}

double ChatUploadQueue::bannerProgress() const
{
    return m_zipping ? m_zipProgress : m_uploadProgress;
}

void ChatUploadQueue::enqueue(Job job)
{
    m_jobs.push_back(std::move(job));
    // drain() runs at once up to its first suspension and sets m_running on the way, so a second
    // enqueue() only appends. The returned task is dropped; the coroutine carries on by itself.
    if (!m_running)
        drain();
}

// Gives the group's message list, or null when the container is gone. The first call of a run also
// subscribes to the provider, and drain() drops that subscription at the end. Callers keep the
// result in a QPointer because the list may go away while they wait.
MessagesNotifier *ChatUploadQueue::messages()
{
    ProviderContainer *container = m_ref.container();
    if (!container)
        return nullptr;
    if (!m_messagesSub)
        m_messagesSub.emplace(container->listen<MessagesNotifier>(messagesProvider(m_groupId), {}));
    return container->read(messagesProvider(m_groupId)).get();
}

// Resets the counters for a new upload and shows the banner. Clearing m_uploading afterwards is
// left to the calling job.
void ChatUploadQueue::beginUpload(bool images, int total)
{
    m_uploading = true;
    m_uploadIsImages = images;
    m_uploadTotal = total;
    m_uploadDone = 0;
    m_uploadProgress = 0;
    changed();
}

S3Service::Progress ChatUploadQueue::progressReporter()
{
    // The callback may be called after the queue is gone, so it holds a QPointer and not a bare
    // this.
    QPointer<ChatUploadQueue> self(this);
    return [self](double p) {
        if (self)
            self->setProgress(p);
    };
}

void ChatUploadQueue::setProgress(double p)
{
    m_uploadProgress = p;
    changed();
}

QCoro::Task<> ChatUploadQueue::drain()
{
    QPointer<ChatUploadQueue> self(this);
    m_running = true;
    // self is tested first: when the queue died during the last job, m_jobs must not be read.
    while (self && !m_jobs.empty()) {
        // The job leaves the deque before it runs, so an enqueue() during the run cannot disturb
        // it.
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // Each run method takes its job by value, so the data lives in that coroutine's own frame
        // while it is suspended.
        QCoro::Task<> step = std::visit(Overloaded{
            [this](ImageBatch &j) { return runImages(std::move(j)); },
            [this](FileBatch &j) { return runFiles(std::move(j)); },
            [this](Videos &j) { return runVideos(std::move(j)); },
            [this](Folder &j) { return runFolder(std::move(j)); },
            [this](VoiceClip &j) { return runVoice(std::move(j)); },
            [this](Text &j) { return runText(std::move(j)); },
        }, job);
        // Waiting here is what keeps the messages in the order of the jobs.
        co_await std::move(step);
    }
    if (!self)
        co_return;
    // Cleared before idle(), so a slot that enqueues from that signal starts a new drain().
    m_running = false;
    m_messagesSub.reset();
    Q_EMIT idle();
}

// ---- images

QCoro::Task<> ChatUploadQueue::imageWorker(std::shared_ptr<Shared> batch)
{
    QPointer<ChatUploadQueue> self(this);
    // Workers share the batch and take images until none are left, so a slow image holds up one
    // worker only.
    while (self && batch->next < batch->images.size()) {
        const int i = batch->next++;
        // The original bytes are let go once compressed: a batch holds one full decode per worker.
        UploadImage image = std::exchange(batch->images[i], UploadImage{});
        QCoro::Task<CompressedImage> compressing = compressChatImage(std::move(image.bytes), image.name, image.mime);
        CompressedImage compressed = co_await std::move(compressing);
        if (!self)
            co_return;
        // Measured on the compressed bytes, since those are what gets uploaded and shown.
        const std::optional<std::pair<int, int>> size = attachments::imageDimensions(compressed.bytes);
        const S3Service::Progress progress = progressReporter();
        // The bytes are passed on without a move because the image cache below needs them too.
        QCoro::Task<Result<FileMetadata>> upload =
            m_uploadBytes(compressed.bytes, compressed.fileName, m_groupId, compressed.mime, progress);
        const Result<FileMetadata> stored = co_await std::move(upload);
        if (!self)
            co_return;
        if (stored.ok()) {
            FileMetadata meta = stored.value();
            // Hands the bytes to the image cache under their stored URL. The wait puts this before
            // any message of the batch, as runImages() sends only after its workers end.
            const QFuture<void> cached = NetworkImageCache::storeUploaded(QUrl(meta.url()), compressed.bytes, compressed.mime);
            co_await cached;
            if (!self)
                co_return;
            if (size)
                meta = meta.withWidth(size->first).withHeight(size->second);
            batch->slots[i] = meta;
        } else {
            // The slot stays empty and the worker goes on with the next image; one failed upload
            // does not stop the batch.
            ++batch->failed;
            logLine(u"[uploads] ", u"tải ảnh lên thất bại: "_s + stored.error().message);
        }
        // Counts failed images too, so the banner's count still reaches the total.
        ++m_uploadDone;
        changed();
    }
}

// Uploads the images in parallel, then sends them in the order they were given. A topic group gets
// one message with all images and the caption; other rooms get the caption as a text first and
// then one message per image.
QCoro::Task<> ChatUploadQueue::runImages(ImageBatch job)
{
    if (job.images.isEmpty())
        co_return;
    QPointer<ChatUploadQueue> self(this);
    // Taken before the list is moved into the batch; the failure text needs it at the end.
    const int given = int(job.images.size());
    beginUpload(true, given);
    auto batch = std::make_shared<Shared>();
    batch->images = std::move(job.images);
    batch->slots.resize(given);
    std::vector<QCoro::Task<>> workers;
    // No more workers than images: a batch of two starts at most two.
    for (int w = 0; w < std::min(attachments::kImageWorkers, given); ++w)
        workers.push_back(imageWorker(batch));
    // Every worker has been running since it was created, so waiting for them in turn does not
    // make the uploads sequential.
    for (QCoro::Task<> &w : workers)
        co_await std::move(w);
    if (!self)
        co_return;

    // Walking the slots restores the given order whatever upload finished first. With three images
    // and the second one failed, the list holds the first and third, and failed is 1.
    QList<FileMetadata> uploaded;
    for (const std::optional<FileMetadata> &slot : batch->slots) {
        if (slot)
            uploaded.append(*slot);
    }
    // Starts with the failed uploads; failed sends are added below.
    int failed = batch->failed;
    bool captionLost = false;
    QPointer<MessagesNotifier> list = messages();
    if (!uploaded.isEmpty() && list) {
        if (job.topic) {
            if (!job.caption.isEmpty())
                uploaded[0] = uploaded[0].withCaption(job.caption);
            bool ok = false;
            if (uploaded.size() == 1) {
                QCoro::Task<bool> sending = list->sendFile(Message::kTypeImage, uploaded.first(), job.caption, {}, job.replyId);
                ok = co_await std::move(sending);
            } else {
                QCoro::Task<bool> sending = list->sendFiles(job.caption, uploaded, job.replyId);
                ok = co_await std::move(sending);
            }
            // One message carries all uploaded images, so they fail together: three given, one
            // upload failed and the send refused makes 1 + 2 = 3.
            if (!ok)
                failed += int(uploaded.size());
        } else {
            // Position of the next message in this batch, from which replyForPiece() decides about
            // the reply. A caption takes position 0, so the first image is then 1.
            int piece = 0;
            if (!job.caption.isEmpty()) {
                const OutgoingText out = outgoingText(job.caption);
                QCoro::Task<bool> sending = list->sendText(out.content, out.contentType, std::nullopt, job.replyId);
                // Not an image: a lost caption is reported by itself, the images go on.
                captionLost = !co_await std::move(sending);
                piece = 1;
            }
            for (const FileMetadata &meta : std::as_const(uploaded)) {
                if (!list)
                    break;
                const std::optional<QString> reply = attachments::replyForPiece(job.replyId, piece++, job.threaded);
                QCoro::Task<bool> sending = list->sendFile(Message::kTypeImage, meta, {}, {}, reply);
                if (!co_await std::move(sending))
                    ++failed;
            }
        }
    }
    if (!self)
        co_return;
    m_uploading = false;
    changed();
    Q_EMIT markReadRequested();
    const QString text = attachments::imageFailureText(failed, given, captionLost);
    // An empty text means there is nothing to report.
    if (!text.isEmpty())
        Q_EMIT toastRequested(text);
}

// ---- files, videos, folders

QCoro::Task<bool> ChatUploadQueue::sendOneFile(QString path, QString name, QString mime, std::optional<QString> replyId,
                                               std::optional<qint64> folderFiles)
{
    // Shared by file batches, videos and folders. It shows its own failure toasts, so those
    // callers ignore the result.
    QPointer<ChatUploadQueue> self(this);
    beginUpload(false, 1);
    const S3Service::Progress progress = progressReporter();
    QCoro::Task<Result<FileMetadata>> upload = m_uploadPath(path, name, m_groupId, mime, progress);
    const Result<FileMetadata> stored = co_await std::move(upload);
    if (!self)
        co_return false;
    bool ok = false;
    if (!stored.ok()) {
        m_uploading = false;
        changed();
        Q_EMIT toastRequested(u"Gửi file thất bại: "_s + stored.error().message);
        co_return false;
    }
    FileMetadata meta = stored.value();
    // Only runFolder() passes a count; it marks the zip's message as a folder.
    if (folderFiles)
        meta = meta.withIsFolder(true).withFolderFileCount(*folderFiles);
    QPointer<MessagesNotifier> list = messages();
    if (list) {
        // The type follows the MIME type, so a video inside a file batch also becomes a video
        // message.
        const QString type = mime.startsWith(u"video/") ? Message::kTypeVideo : Message::kTypeFile;
        QCoro::Task<bool> sending = list->sendFile(type, meta, {}, {}, replyId);
        ok = co_await std::move(sending);
    }
    // The message may have been stored although the queue is gone, so the real result is returned.
    if (!self)
        co_return ok;
    m_uploading = false;
    m_uploadDone = 1;
    changed();
    Q_EMIT markReadRequested();
    // Also reached when there was no message list, since ok then stays false.
    if (!ok)
        Q_EMIT toastRequested(u"Gửi file thất bại"_s);
    co_return ok;
}

QCoro::Task<> ChatUploadQueue::runFiles(FileBatch job)
{
    if (job.files.isEmpty())
        co_return;
    QPointer<ChatUploadQueue> self(this);
    // The batch has its own counters because beginUpload() resets the upload counters for each
    // file.
    m_fileBatchTotal = int(job.files.size());
    m_fileBatchIndex = 0;
    changed();
    for (int i = 0; i < job.files.size() && self; ++i) {
        // The reference stays valid across the wait because job lives in this coroutine's frame.
        const ChatDraftFile &f = job.files.at(i);
        QCoro::Task<bool> sending =
            sendOneFile(f.path, f.name, f.mime, attachments::replyForPiece(job.replyId, i, job.threaded), std::nullopt);
        co_await std::move(sending);
        if (self) {
            // Counts files that have ended, sent or not: with three files it is 0 during the first
            // and 2 during the last.
            ++m_fileBatchIndex;
            changed();
        }
    }
    if (!self)
        co_return;
    m_fileBatchTotal = 0;
    m_fileBatchIndex = 0;
    changed();
}

QCoro::Task<> ChatUploadQueue::runVideos(Videos job)
{
    QPointer<ChatUploadQueue> self(this);
    // Position for the reply rule. Videos that are too large do not count, so if the first is
    // skipped the second is still piece 0.
    int sent = 0;
    for (const QString &path : std::as_const(job.paths)) {
        if (!self)
            co_return;
        const QFileInfo info(path);
        if (info.size() > attachments::kMaxFileBytes) {
            Q_EMIT toastRequested(info.fileName() + u": video quá lớn (tối đa 100 MB)"_s);
            continue;
        }
        const QString mime = attachments::mimeOfName(info.fileName());
        QCoro::Task<bool> sending = sendOneFile(path, info.fileName(), mime,
                                                attachments::replyForPiece(job.replyId, sent, job.threaded), std::nullopt);
        co_await std::move(sending);
        ++sent;
    }
}

QCoro::Task<> ChatUploadQueue::runFolder(Folder job)
{
    QPointer<ChatUploadQueue> self(this);
    const QString name = QFileInfo(job.path).fileName();
    m_zipping = true;
    m_zipProgress = 0;
    m_zipName = name;
    changed();
    FolderArchiveService::Options options;
    options.tempDir = m_zipRoot;
    // Owned by this coroutine, so the service can still delete the zip after the queue is gone.
    auto archives = std::make_shared<FolderArchiveService>(options);
    FolderArchiveService::ProgressFn onProgress = [self](double p) {
        if (self) {
            self->m_zipProgress = p;
            self->changed();
        }
    };
    QCoro::Task<Result<QString>> zipping = archives->zipFolder(job.path, onProgress);
    const Result<QString> zipped = co_await std::move(zipping);
    // The zip must be deleted even without a queue, as this coroutine alone knows its path here.
    if (!self) {
        if (zipped.ok())
            archives->deleteTemp(zipped.value());
        co_return;
    }
    m_zipping = false;
    changed();
    if (!zipped.ok()) {
        Q_EMIT toastRequested(u"Nén thư mục thất bại: "_s + zipped.error().message);
        co_return;
    }
    const QString zipPath = zipped.value();
    // The limit applies to the finished zip, not to the folder's contents.
    const qint64 size = QFileInfo(zipPath).size();
    if (size > attachments::kMaxFileBytes) {
        archives->deleteTemp(zipPath);
        Q_EMIT toastRequested(attachments::zipTooLargeText(size));
        co_return;
    }
    QCoro::Task<bool> sending = sendOneFile(zipPath, name + u".zip"_s, u"application/zip"_s, job.replyId, job.fileCount);
    co_await std::move(sending);
    // Runs only after the upload has ended, since that reads from the path. It uses locals alone,
    // so self needs no test.
    archives->deleteTemp(zipPath);
}

} // namespace kv
