#pragma once

#include "features/chat/models/group.h"
#include "features/chat/providers/chat_media.h"
#include "features/media/models/media_window_payload.h"
#include "models/file_metadata.h"
#include "state/provider.h"
#include "utils/async.h"
#include "utils/result.h"
#include "windows/window_registry.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace kv {

// The main window's side of the media window: creates the hidden window once, builds the payload of
// what the user opened, delivers it ("open", five attempts 200 ms apart), answers the media window's
// "ready" with the last payload and writes the messages its "forward" asks for, answering the
// insert's outcome.
class MediaWindowController : public QObject
{
    Q_OBJECT
public:
    static constexpr int kOpenAttempts = 5;
    static constexpr qint64 kOpenRetryMs = 200;

    // The multi-window facility as the controller uses it: create the media window hidden (its id), and
    // show it. Tests put a fake here.
    struct Host
    {
        std::function<QCoro::Task<Result<qint64>>()> createHidden;
        std::function<void(qint64 windowId)> show;
    };
    // How a forward is written; the backend's `messages` insert by default.
    using InsertMessage = std::function<QCoro::Task<Result<void>>(QJsonObject row)>;

    // Where the payloads come from: a chat's gallery (newest first) and the chat list (empty while it
    // has no data). The providers by default.
    struct Sources
    {
        std::function<QCoro::Task<Result<QList<ChatMediaItem>>>(QString groupId)> gallery;
        std::function<QList<GroupWithPreview>()> chats;
    };

    explicit MediaWindowController(Ref ref, Host host = defaultHost(), InsertMessage insert = backendInsert(),
                                   std::optional<Sources> sources = std::nullopt);
    ~MediaWindowController() override;

    static Host defaultHost();
    static InsertMessage backendInsert();

    // Registers and removes the handler of the media window channel on the main window.
    void attach();
    void dispose();

    QCoro::Task<Result<qint64>> ensureWindow();
    QCoro::Task<Result<void>> send(MediaWindowPayload payload);
    QCoro::Task<Result<void>> openForGroup(std::optional<MediaWindowItem> fallback, QString groupId, QString firstId);
    QCoro::Task<Result<void>> openForItems(QList<MediaWindowItem> items, QString firstId, QString title);
    // Writes the forwarded copy; fails when the request is unreadable, nobody is signed in or the insert
    // failed.
    QCoro::Task<Result<void>> forward(std::optional<QString> requestText);

    const std::optional<MediaWindowPayload> &lastPayload() const { return m_last; }
    std::optional<qint64> windowId() const { return m_window; }

    // The chats offered for forwarding, every chat of the list except `excludedGroupId`.
    static QList<MediaWindowForwardTarget> forwardTargets(const QList<GroupWithPreview> &groups,
                                                          const QString &excludedGroupId);
    // A chat's media (newest first, as the gallery has them) as items, oldest first.
    static QList<MediaWindowItem> itemsFromGallery(const QList<ChatMediaItem> &media);

private:
    QCoro::Task<> handle(WindowCall call, WindowReply reply);
    QCoro::Task<Result<QList<MediaWindowItem>>> buildItems(QString groupId);
    Sources providerSources();

    Ref m_ref;
    Host m_host;
    InsertMessage m_insert;
    Sources m_sources;
    std::unique_ptr<WindowChannel> m_channel;
    std::optional<qint64> m_window;
    std::optional<PendingResult<Result<qint64>>> m_pending;
    std::optional<MediaWindowPayload> m_last;
};

// Kept for the life of the main window's container; attached when built.
extern const Provider<MediaWindowController> mediaWindowControllerProvider;

// The item of a tapped chat message, for openChatMediaWindow's fallback.
MediaWindowItem mediaWindowFallbackItem(const QDateTime &createdAt, const FileMetadata &metadata, const QString &id,
                                        const std::optional<QString> &senderAvatarUrl, const QString &senderName,
                                        const QString &type);

// The entry points of the rest of the program, given the main window's container.
QCoro::Task<Result<void>> openChatMediaWindow(ProviderContainer &container, std::optional<MediaWindowItem> fallback,
                                              QString groupId, QString firstId);
QCoro::Task<Result<void>> openMediaWindowForItems(ProviderContainer &container, QList<MediaWindowItem> items,
                                                  QString firstId, QString title);
// Creates the hidden media window ahead of use (the shell, after its first frame).
void warmUpMediaWindow(ProviderContainer &container);

} // namespace kv
