/*
 * Turns a message into one line of text for the pinned list.
 */
#include "features/chat/pinned/pinned_preview.h"

#include "utils/text/formatters.h"

namespace kv {

QString pinnedPreview(const Message &message)
{
    // Recall is tested first, so a recalled image or poll never shows its type.
    if (message.recalled())
        return QStringLiteral("Tin nhắn đã được thu hồi");
    const QString &type = message.contentType();
    if (type == u"image")
        return QStringLiteral("Hình ảnh");
    if (type == u"video")
        return QStringLiteral("Video");
    if (type == u"file")
        return QStringLiteral("Tệp đính kèm");
    if (type == u"audio")
        return QStringLiteral("Tin nhắn thoại");
    if (type == u"poll")
        return QStringLiteral("Bình chọn");
    const QString text = type == u"html" ? Formatters::messagePreview(message.content(), type) : message.content();
    // Tested after the conversion, so html that yields no text gets the placeholder too.
    return text.isEmpty() ? QStringLiteral("(Tin nhắn trống)") : text;
}

} // namespace kv
