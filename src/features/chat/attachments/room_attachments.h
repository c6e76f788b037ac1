#pragma once

#include "features/chat/attachments/chat_upload_queue.h"
#include "features/chat/attachments/voice_recording.h"
#include "features/chat/composer/composer_controller.h"
#include "features/chat/room/chat_room_controller.h"
#include "services/media/pasted_image.h"
#include "state/provider.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QMimeData;

namespace kv {

// The attachments of one open room: what picks, drops and pastes bring in (pending images and files
// in the composer, files and folders sent after a confirm), the room's upload queue with its banner,
// and the voice recording. Lives as long as the room's view; the queue outlives it.
class RoomAttachments : public QObject
{
    Q_OBJECT
    Q_PROPERTY(kv::ChatRoomController *room READ room WRITE setRoom NOTIFY roomChanged)
    Q_PROPERTY(kv::ComposerController *composer READ composer WRITE setComposer NOTIFY composerChanged)
    Q_PROPERTY(kv::ChatUploadQueue *queue READ queue NOTIFY queueChanged)
    Q_PROPERTY(kv::VoiceRecording *voice READ voice CONSTANT)
    // Keys of the pending images for the "image://kvpasted/" provider, in order.
    Q_PROPERTY(QStringList pendingImageKeys READ pendingImageKeys NOTIFY pendingChanged)
    // [{name, icon}] of the pending files, in order.
    Q_PROPERTY(QVariantList pendingFiles READ pendingFiles NOTIFY pendingChanged)

public:
    explicit RoomAttachments(QObject *parent = nullptr);
    // `recorder`: the platform recorder of this room's voice clips.
    RoomAttachments(std::unique_ptr<AudioRecorder> recorder, QObject *parent = nullptr);
    ~RoomAttachments() override;

    void attach(ProviderContainer *container);
    ChatRoomController *room() const { return m_room; }
    void setRoom(ChatRoomController *room);
    ComposerController *composer() const { return m_composer; }
    void setComposer(ComposerController *composer);
    ChatUploadQueue *queue() const { return m_queue.get(); }
    VoiceRecording *voice() const { return m_voice; }
    QStringList pendingImageKeys() const;
    QVariantList pendingFiles() const;

    // Asks before files or a folder are sent: (title, size in bytes, MIME type, subtitle) → "Gửi".
    using Confirm = std::function<QCoro::Task<bool>(QString, qint64, QString, QString)>;
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    // Dropped or pasted local files and folders.
    Q_INVOKABLE void dropUrls(const QList<QUrl> &urls);
    QCoro::Task<> handleDrop(QStringList paths);
    // Picker answers.
    Q_INVOKABLE void pickedFiles(const QList<QUrl> &urls);
    Q_INVOKABLE void pickedFolder(const QUrl &url);
    Q_INVOKABLE void pickedMedia(const QList<QUrl> &urls);
    QCoro::Task<> sendPickedFiles(QStringList paths);
    // Scans, asks, then queues the zip. `guarded`: refused while an upload or zip runs (a picker's
    // folder); the folders of one drop are asked for one after another and all queued.
    QCoro::Task<> sendFolder(QString path, std::optional<QString> replyId, bool guarded = true);
    QCoro::Task<> sendMedia(QStringList paths);
    // Ctrl+V in the room: files, else an image, else HTML as Markdown, else text, into the composer.
    Q_INVOKABLE void pasteFromClipboard();
    void pasteMime(const QMimeData *data);
    // The field menu's "Dán ảnh".
    Q_INVOKABLE void pasteImageFromMenu();
    void pasteImages(const QList<PastedImage> &images);
    // Whether the pickers may open now (no upload or zip running).
    Q_INVOKABLE bool canPick() const;

    // Tests stand in for the platform recorder of rooms made by views; null restores it.
    using RecorderFactory = std::function<std::unique_ptr<AudioRecorder>()>;
    static void setRecorderFactoryForTesting(RecorderFactory factory);

    // The "kvpasted" image provider's bytes for a key.
    static QByteArray pastedBytes(const QString &key);

Q_SIGNALS:
    void roomChanged();
    void composerChanged();
    void queueChanged();
    void pendingChanged();
    void toastRequested(const QString &message);
    // An info toast (not an error).
    void infoRequested(const QString &message);

private:
    void watchQueue();
    std::optional<QString> replyId() const;
    bool threaded() const;

    ProviderContainer *m_container = nullptr;
    QPointer<ChatRoomController> m_room;
    QPointer<ComposerController> m_composer;
    std::shared_ptr<ChatUploadQueue> m_queue;
    ProviderSubscription m_queueSub;
    VoiceRecording *m_voice = nullptr;
    Confirm m_confirm;
};

} // namespace kv
