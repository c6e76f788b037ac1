#pragma once

#include "models/file_metadata.h"
#include "state/provider.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace kv {

// One picture, video or file shared in a chat.
struct ChatMediaItem
{
    QString id; // the message id; "<message id>_img<position>" for one picture of a multi-picture message
    QString contentType; // "image", "video" or "file"
    FileMetadata metadata;
    QDateTime createdAt;
    QString displayName = QStringLiteral("Người dùng");
    std::optional<QString> avatarUrl;

    bool isVideo() const { return contentType == QLatin1String("video"); }
    bool operator==(const ChatMediaItem &other) const = default;
};

struct ChatLinkItem
{
    QString url;
    bool operator==(const ChatLinkItem &other) const = default;
};

// A chat's gallery, every list newest first.
struct ChatMediaBundle
{
    QList<ChatMediaItem> media; // pictures and videos
    QList<ChatMediaItem> files;
    QList<ChatLinkItem> links;
};

// The gallery from the two answers (attachment messages and text messages, newest first). Rows hidden
// for `userId` are skipped; `now` stands in for an unreadable creation time.
ChatMediaBundle buildChatMediaBundle(const QJsonValue &attachmentRows, const QJsonValue &textRows,
                                     const QString &userId, const QDateTime &now);

// The links of one text, in order: "https?://" up to a blank, "<", ">", "(", ")" or a double quote,
// without trailing ".,;:!?".
QStringList extractLinks(const QString &text);
// The links one message shows, in order: those of a text message's text; for a formatted ("html") one,
// the targets of its links, then the links of its visible text, as its bubble's filter leaves them.
QStringList messageLinks(const QString &content, const QString &contentType);

// The gallery of one chat, queried when first watched; not updated live. Auto-disposed.
extern const ProviderFamily<AsyncValue<ChatMediaBundle>, QString> chatMediaProvider;

} // namespace kv
