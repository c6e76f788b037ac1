#pragma once

#include "models/file_metadata.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace kv {

class ProviderContainer;

// A tap on a bubble's picture or video: which chat, which item to open on, and the item to fall back on
// when the chat's recent media lack it (an older message).
struct ChatMediaRequest
{
    QString groupId;
    QString focusId;
    struct Fallback
    {
        QDateTime createdAt;
        FileMetadata file;
        QString itemId;
        std::optional<QString> senderAvatarUrl;
        QString senderName;
        QString type; // "image" or "video"
    };
    std::optional<Fallback> fallback;
};

// Who shows a chat's media: the media feature installs it at start-up. Without one the bubbles open
// the picture's web address outside the program.
using ChatMediaOpener = std::function<void(ProviderContainer &container, const ChatMediaRequest &request)>;
void setChatMediaOpener(ChatMediaOpener opener);
// Hands the request to the installed opener; false when there is none.
bool openChatMedia(ProviderContainer &container, const ChatMediaRequest &request);

} // namespace kv
