/*
 * Fills the empty slots of an `ImageViewerOps` with working defaults and leaves the slots a caller
 * has already set untouched. Fetching, copying, inserting and uploading go to services, while the
 * chat list, the user id and sending read providers from `container` at each call, so they see its
 * state at that moment. Those three lambdas hold the raw `container` pointer, so it must outlive
 * the returned ops.
 */
#include "features/viewers/gallery/image_viewer_ops.h"

#include "features/chat/providers/all_groups_notifier.h"
#include "features/chat/providers/messages_notifier.h"
#include "features/media/actions/media_fetch.h"
#include "features/media/window/media_window_controller.h"
#include "features/viewers/gallery/album.h"
#include "providers/current_user.h"
#include "services/media/clipboard_service.h"
#include "services/uploads/api_service.h"
#include "state/provider.h"

namespace kv {

namespace {
// Limit handed to the default fetch: 200 * 1024 * 1024 = 209,715,200 bytes.
constexpr qint64 kPictureLimitBytes = 200LL * 1024 * 1024;
}

ImageViewerOps ImageViewerOps::withDefaults(ImageViewerOps ops, ProviderContainer *container)
{
    if (!ops.fetchBytes) {
        ops.fetchBytes = [](QString url) -> QCoro::Task<Result<QByteArray>> {
            QCoro::Task<Result<QByteArray>> fetching = media_fetch::fetchBytes(QUrl(url), kPictureLimitBytes);
            co_return co_await std::move(fetching);
        };
    }
    if (!ops.copyImage)
        ops.copyImage = [](QByteArray bytes) { return ClipboardService::copyImage(std::move(bytes)); };
    if (!ops.chats) {
        ops.chats = [container]() {
            QList<ImageForwardTarget> out;
            if (!container)
                return out;
            // Groups that are absent or have no value yet give an empty list, so the forward
            // picker has nothing to offer instead of failing.
            const auto groups = container->read(chatGroupsProvider);
            if (!groups || !groups->hasValue())
                return out;
            for (const GroupWithPreview &g : groups->value())
                out.append({g.id(), g.displayName(), g.displayAvatar().value_or(QString())});
            return out;
        };
    }
    if (!ops.currentUserId) {
        ops.currentUserId = [container]() {
            // A missing user becomes an empty string, which `ImageViewerState::forward` takes as a
            // reason to stop.
            const auto id = container ? container->read(currentUserIdProvider) : nullptr;
            return id ? *id : QString();
        };
    }
    if (!ops.insertMessage)
        ops.insertMessage = MediaWindowController::backendInsert();
    if (!ops.upload) {
        ops.upload = [](QByteArray bytes, QString name, QString groupId) -> QCoro::Task<Result<FileMetadata>> {
            ApiService *api = ApiService::instance();
            if (!api)
                co_return Error::other(QStringLiteral("máy chủ chưa được khởi tạo"));
            // The type is fixed to PNG, which matches the `.png` name that `sendEditedBytes`
            // passes.
            QCoro::Task<Result<FileMetadata>> uploading =
                api->uploadChatFile(std::move(bytes), std::move(name), std::move(groupId), QStringLiteral("image/png"));
            co_return co_await std::move(uploading);
        };
    }
    if (!ops.sendImage) {
        ops.sendImage = [container](QString groupId, FileMetadata file) -> QCoro::Task<bool> {
            if (!container)
                co_return false;
            // The shared pointer lives in the coroutine's frame and keeps the notifier alive until
            // the send ends. `container` is read only before the await, because the lambda that
            // holds the capture may be gone afterwards.
            const std::shared_ptr<MessagesNotifier> messages = container->read(messagesProvider(groupId));
            if (!messages)
                co_return false;
            QCoro::Task<bool> sending = messages->sendFile(QStringLiteral("image"), std::move(file));
            co_return co_await std::move(sending);
        };
    }
    if (ops.albumFolder.isEmpty())
        ops.albumFolder = album::defaultFolder();
    return ops;
}

} // namespace kv
