#include "features/media/media_feature.h"

#include "features/chat/media_bubbles/chat_media_opener.h"
#include "features/media/window/media_window_controller.h"

namespace kv {

namespace {

// A tapped picture or video of a chat bubble: the media window on that item of the chat's media.
void openFromBubble(ProviderContainer &container, const ChatMediaRequest &request)
{
    std::optional<MediaWindowItem> fallback;
    if (const auto &f = request.fallback)
        fallback = mediaWindowFallbackItem(f->createdAt, f->file, f->itemId, f->senderAvatarUrl, f->senderName, f->type);
    QString groupId = request.groupId;
    QString focusId = request.focusId;
    // Started, not awaited: the window reports whatever fails later.
    auto task = openChatMediaWindow(container, std::move(fallback), std::move(groupId), std::move(focusId));
    Q_UNUSED(task);
}

} // namespace

FeatureDescriptor mediaFeature()
{
    FeatureDescriptor d;
    d.name = QStringLiteral("media");
    d.install = [](ShellSources &) { setChatMediaOpener(openFromBubble); };
    return d;
}

} // namespace kv
