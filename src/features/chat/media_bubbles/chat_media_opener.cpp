/*
 * Keeps the one installed media opener in a function-local static, created on first use, and
 * forwards requests to it.
 */
#include "features/chat/media_bubbles/chat_media_opener.h"

namespace kv {

namespace {
ChatMediaOpener &slot()
{
    static ChatMediaOpener opener;
    return opener;
}
} // namespace

void setChatMediaOpener(ChatMediaOpener opener)
{
    slot() = std::move(opener);
}

bool openChatMedia(ProviderContainer &container, const ChatMediaRequest &request)
{
    if (!slot())
        return false;
    slot()(container, request);
    return true;
}

} // namespace kv
