#pragma once

#include "features/chat/providers/chat_drafts.h"
#include "services/uploads/s3_service.h"
#include "state/provider.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <deque>
#include <functional>
#include <optional>
#include <variant>

namespace kv {

class MessagesNotifier;

// One image of a batch, in memory (it may be re-encoded before upload).
struct UploadImage
{
    QByteArray bytes;
    QString name;
    QString mime;
};

// The sends of one group's attachments, one job at a time in the order they were handed over: image
// batches, file batches, videos, zipped folders, voice clips and the text that follows attachments.
// It owns the upload state the room's banner shows. A job goes on when the room closes: its messages
// are still sent, only nobody hears the toasts.
class ChatUploadQueue : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool uploading READ uploading NOTIFY stateChanged)
    Q_PROPERTY(bool zipping READ zipping NOTIFY stateChanged)
    // Uploading or zipping: the pickers and drops take nothing.
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY stateChanged)
    Q_PROPERTY(QString bannerIcon READ bannerIcon NOTIFY stateChanged)
    // 0..1; 0 or less shows a moving bar without a value.
    Q_PROPERTY(double bannerProgress READ bannerProgress NOTIFY stateChanged)

public:
    struct ImageBatch
    {
        QList<UploadImage> images;
        QString caption;
        std::optional<QString> replyId;
        bool topic = false;
        bool threaded = false;
    };
    struct FileBatch
    {
        QList<ChatDraftFile> files;
        std::optional<QString> replyId;
        bool threaded = false;
    };
    struct Videos
    {
        QStringList paths;
        std::optional<QString> replyId;
        bool threaded = false;
    };
    // A folder already scanned and confirmed.
    struct Folder
    {
        QString path;
        qint64 fileCount = 0;
        std::optional<QString> replyId;
    };
    struct VoiceClip
    {
        QString path;
        qint64 durationMs = 0;
        std::optional<QString> replyId;
    };
    struct Text
    {
        QString text;
        std::optional<QString> replyId;
    };
    using Job = std::variant<ImageBatch, FileBatch, Videos, Folder, VoiceClip, Text>;

    // Bytes to the object store: (bytes or path, upload name, group id, MIME type, progress).
    using UploadBytes = std::function<QCoro::Task<Result<FileMetadata>>(QByteArray, QString, QString, QString, S3Service::Progress)>;
    using UploadPath = std::function<QCoro::Task<Result<FileMetadata>>(QString, QString, QString, QString, S3Service::Progress)>;

    ChatUploadQueue(Ref ref, QString groupId, QObject *parent = nullptr);
    ~ChatUploadQueue() override;

    const QString &groupId() const { return m_groupId; }
    bool uploading() const { return m_uploading; }
    bool zipping() const { return m_zipping; }
    bool busy() const { return m_uploading || m_zipping; }
    bool running() const { return m_running; }
    int uploadTotal() const { return m_uploadTotal; }
    int uploadDone() const { return m_uploadDone; }
    int fileBatchIndex() const { return m_fileBatchIndex; }
    int fileBatchTotal() const { return m_fileBatchTotal; }
    QString bannerText() const;
    QString bannerIcon() const;
    double bannerProgress() const;

    // Adds a job behind the others and starts the queue when idle.
    void enqueue(Job job);

    // Tests replace the uploads (the object store stays real elsewhere).
    void setUploaders(UploadBytes bytes, UploadPath path);
    // Where the folder zips are written (the platform's temporary directory by default).
    void setZipRoot(const QString &dir);

Q_SIGNALS:
    void stateChanged();
    // A toast for the open room ("quá lớn" and "thất bại" texts show as errors).
    void toastRequested(const QString &message);
    // An image batch or a file ended: the open room marks the chat read.
    void markReadRequested();
    // A text that followed attachments was not stored: the open composer takes it back when empty.
    void textSendFailed(const QString &text);
    // Every job handed over has ended.
    void idle();

private:
    struct Shared;
    QCoro::Task<> drain();
    QCoro::Task<> runImages(ImageBatch job);
    QCoro::Task<> imageWorker(std::shared_ptr<Shared> batch);
    QCoro::Task<> runFiles(FileBatch job);
    QCoro::Task<> runVideos(Videos job);
    QCoro::Task<> runFolder(Folder job);
    QCoro::Task<> runVoice(VoiceClip job);
    QCoro::Task<> runText(Text job);
    // One file from its path: upload, then the message. False when it failed (toast shown).
    QCoro::Task<bool> sendOneFile(QString path, QString name, QString mime, std::optional<QString> replyId,
                                  std::optional<qint64> folderFiles);
    MessagesNotifier *messages();
    void beginUpload(bool images, int total);
    void setProgress(double p);
    // Byte progress into the banner while this queue exists.
    S3Service::Progress progressReporter();
    void changed() { Q_EMIT stateChanged(); }

    Ref m_ref;
    QString m_groupId;
    std::deque<Job> m_jobs;
    bool m_running = false;
    std::optional<ProviderSubscription> m_messagesSub; // held while jobs run
    UploadBytes m_uploadBytes;
    UploadPath m_uploadPath;
    QString m_zipRoot;

    bool m_uploading = false;
    bool m_uploadIsImages = true;
    int m_uploadTotal = 0;
    int m_uploadDone = 0;
    double m_uploadProgress = 0;
    bool m_zipping = false;
    double m_zipProgress = 0;
    QString m_zipName;
    int m_fileBatchTotal = 0;
    int m_fileBatchIndex = 0;
};

// One per group, created on first use; it lives as long as the container, so a job outlives the room.
extern const ProviderFamily<ChatUploadQueue, QString> chatUploadQueueProvider;

} // namespace kv
