/*
 * Builds the gallery's picture list, either from chat messages or from the chat's media list, and
 * finds the position to open at.
 */
#include "features/viewers/gallery/gallery_items.h"

namespace kv {

QList<GalleryItem> galleryItemsFromMessages(const QList<Message> &newestFirst)
{
    QList<GalleryItem> items;
    // Walking backwards turns newest first into oldest first, while the pictures within an album
    // keep their own order.
    for (auto it = newestFirst.crbegin(); it != newestFirst.crend(); ++it) {
        const Message &m = *it;
        if (m.contentType() != Message::kTypeImage || m.recalled())
            continue;
        if (const std::optional<QList<FileMetadata>> album = m.files()) {
            // Numbering starts at 0: message m7 with two files gives m7_img0 and m7_img1.
            for (qsizetype i = 0; i < album->size(); ++i)
                items.append({m.id() + QStringLiteral("_img") + QString::number(i), album->at(i), m.createdAt()});
        } else if (const std::optional<FileMetadata> file = m.file()) {
            items.append({m.id(), *file, m.createdAt()});
        }
    }
    return items;
}

QList<GalleryItem> galleryItemsFromMedia(const QList<ChatMediaItem> &media)
{
    QList<GalleryItem> items;
    for (const ChatMediaItem &m : media) {
        if (m.contentType == QLatin1String("image"))
            items.append({m.id, m.metadata, m.createdAt});
    }
    return items;
}

int galleryIndexOf(const QList<GalleryItem> &items, const QString &id)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).id == id)
            return int(i);
    }
    // An empty list also gives 0, so the result is no proof that an item exists.
    return 0;
}

} // namespace kv
