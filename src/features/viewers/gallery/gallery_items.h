#pragma once

#include "features/chat/models/message.h"
#include "features/chat/providers/chat_media.h"
#include "models/file_metadata.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace kv {

// One picture of the gallery: a single-image message, or one picture of an album ("<message id>_img<n>").
struct GalleryItem
{
    QString id;
    FileMetadata file;
    QDateTime createdAt;
    bool operator==(const GalleryItem &other) const = default;
};

// The pictures of a chat's messages (newest first), oldest first: other types, recalled messages and
// images without a file are skipped; an album gives one item per picture, in its order.
QList<GalleryItem> galleryItemsFromMessages(const QList<Message> &newestFirst);
// The pictures of a chat's media list, in its order; videos are left out.
QList<GalleryItem> galleryItemsFromMedia(const QList<ChatMediaItem> &media);
// Where the gallery opens: the item with `id`, else the first.
int galleryIndexOf(const QList<GalleryItem> &items, const QString &id);

} // namespace kv
