#include "features/chat/room_nav/pinned_banner.h"

namespace kv {

QString PinnedBanner::previewOf(const Message &m)
{
    const QString &type = m.contentType();
    if (type == Message::kTypeImage)
        return QStringLiteral("Hình ảnh");
    if (type == Message::kTypeVideo)
        return QStringLiteral("Video");
    if (type == Message::kTypeFile)
        return QStringLiteral("Tệp đính kèm");
    if (type == Message::kTypeAudio)
        return QStringLiteral("Tin nhắn thoại");
    if (type == Message::kTypePoll)
        return QStringLiteral("Bình chọn");
    return m.content().isEmpty() ? QStringLiteral("(Tin nhắn trống)") : m.content();
}

void PinnedBanner::update(const QList<Message> &newestFirst)
{
    QString id;
    QString preview;
    int count = 0;
    // Every loaded pinned message counts, a recalled one too (the pinned-messages dialog lists it); the
    // banner describes the newest one that is not recalled, and shows only when there is one.
    for (const Message &m : newestFirst) {
        if (!m.pinned())
            continue;
        ++count;
        if (id.isEmpty() && !m.recalled()) {
            id = m.id();
            preview = previewOf(m);
        }
    }
    if (id.isEmpty())
        count = 0;
    if (id == m_id && preview == m_preview && count == m_count)
        return;
    m_id = id;
    m_preview = preview;
    m_count = count;
    Q_EMIT changed();
}

} // namespace kv
