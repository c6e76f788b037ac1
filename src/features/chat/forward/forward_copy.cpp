/*
 * Works out everything about a forward that needs no waiting: which chats qualify, what the
 * preview box shows, what row and metadata a copy gets and which toast ends it. The functions keep
 * no state and depend only on their arguments, so one metadata object from forwardedMetadata() can
 * serve the forwardedRow() of several chats. Both the metadata and the preview test for an album
 * first and look at the single file only otherwise.
 */
#include "features/chat/forward/forward_copy.h"

#include "utils/text/formatters.h"

#include <QJsonArray>

namespace kv {

QJsonObject forwardedMetadata(const Message &message)
{
    QJsonObject meta;
    meta.insert(Message::kMetaForwarded, true);
    // The album branch returns early, so the keys of a single file never end up beside "files" at
    // the top level.
    if (message.isMultiImage()) {
        const QList<FileMetadata> files = message.files().value_or(QList<FileMetadata>());
        QJsonArray list;
        for (const FileMetadata &f : files)
            list.append(f.toJson());
        meta.insert(QStringLiteral("files"), list);
        if (!files.isEmpty() && files.first().caption() && !files.first().caption()->isEmpty())
            meta.insert(QStringLiteral("caption"), *files.first().caption());
        return meta;
    }
    if (const std::optional<FileMetadata> file = message.file()) {
        // Kept in a local because begin() and end() must come from the same object.
        const QJsonObject keys = file->toJson();
        for (auto it = keys.begin(); it != keys.end(); ++it)
            meta.insert(it.key(), it.value());
    }
    return meta;
}

QJsonObject forwardedRow(const Message &message, const QString &targetGroupId, const QString &senderId,
                         const QJsonObject &metadata)
{
    return QJsonObject{
        {QStringLiteral("group_id"), targetGroupId},
        {QStringLiteral("sender_id"), senderId},
        {QStringLiteral("content"), message.content()},
        {QStringLiteral("content_type"), message.contentType()},
        {QStringLiteral("metadata"), metadata},
    };
}

bool isForwardTarget(const GroupWithPreview &group, const QString &sourceGroupId, const QSet<QString> &lockedUsers)
{
    if (group.id() == sourceGroupId || group.type() == u"bot" || group.type() == u"topic")
        return false;
    // A direct chat without a known peer id stays a target, since there is no id to look up among
    // the locked users.
    return !(group.isDm() && group.dmPeerId() && lockedUsers.contains(*group.dmPeerId()));
}

QString forwardToastText(int selected, int succeeded, const QString &onlyName)
{
    // Tested before the single-chat case, so one chat that failed gets the failure text and not
    // its name.
    if (succeeded <= 0)
        return QStringLiteral("Chuyển tiếp thất bại");
    if (selected == 1)
        return QStringLiteral("Đã chuyển tiếp tới \"") + onlyName + QLatin1Char('"');
    if (succeeded == selected)
        return QStringLiteral("Đã chuyển tiếp tới %1 cuộc trò chuyện").arg(selected);
    // With 5 chats selected and 3 copies stored this reads "3/5".
    return QStringLiteral("Đã chuyển tiếp tới %1/%2 cuộc trò chuyện").arg(succeeded).arg(selected);
}

ForwardPreview forwardPreview(const Message &message)
{
    ForwardPreview p;
    QString text;
    if (message.isMultiImage()) {
        const QList<FileMetadata> files = message.files().value_or(QList<FileMetadata>());
        if (!files.isEmpty())
            p.thumbnailUrl = files.first().url();
        text = files.isEmpty() ? QString() : files.first().caption().value_or(QString());
        // Without a caption, 4 files give "4 ảnh/video", while an album of one file or none gives
        // "Hình ảnh".
        if (text.isEmpty())
            text = files.size() >= 2 ? QString::number(files.size()) + QStringLiteral(" ảnh/video") : QStringLiteral("Hình ảnh");
    } else {
        const std::optional<FileMetadata> file = message.file();
        if (file && message.contentType() == Message::kTypeImage)
            p.thumbnailUrl = file->url();
        if (file)
            text = file->caption().value_or(QString());
        if (text.isEmpty())
            text = Formatters::messagePreview(message.content(), message.contentType());
    }
    const QString &type = message.contentType();
    p.icon = type == u"video" ? QStringLiteral("video")
             : type == u"audio" ? QStringLiteral("microphone")
             : type == u"file" ? QStringLiteral("file-document")
             : type == u"poll" ? QStringLiteral("poll")
                                : QStringLiteral("chat");
    // Trimming only decides whether the text is blank; text that is shown keeps its own spaces.
    p.text = text.trimmed().isEmpty() ? QStringLiteral("(Tin nhắn trống)") : text;
    return p;
}

} // namespace kv
