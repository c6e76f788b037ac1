/*
 * Turns the attachment text stored with a comment into two parallel results: rows for the
 * comment's cards and entries for the media viewer. setComment parses the text, builds both lists
 * first and then swaps them in between the model's signals. A row's mediaIndex ties the two
 * together, so they must be built in the same pass. data derives titles and subtitles on request
 * from the stored row.
 */
#include "features/tasks/attachments/comment_attachments.h"

#include "features/tasks/attachments/attachment_services.h"
#include "utils/text/formatters.h"

#include <QUrl>

#include <cmath>

namespace kv::tasks {

using namespace Qt::Literals::StringLiterals;

namespace {

std::optional<qint64> sizeOf(const std::optional<QString> &raw)
{
    if (!raw)
        return std::nullopt;
    // " 2048 " gives 2048, while "12.5" or "big" gives nothing, which lets callers tell an
    // unreadable size from a size of 0.
    bool ok = false;
    const qint64 n = raw->trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

} // namespace

QSizeF commentVideoTileSize(qreal available)
{
    // A negative, infinite or NaN width counts as unknown and takes the full 260. The height keeps
    // 16:9, so 160 gives 160 x 90 and 400 gives 260 x 146.25.
    const qreal width = available < 0 || !std::isfinite(available) || available >= 260 ? 260 : available;
    return {width, width * 9 / 16};
}

QString commentKindLabel(const QString &kind)
{
    if (kind == u"video")
        return u"Video"_s;
    if (kind == u"audio")
        return u"Âm thanh"_s;
    return u"Tệp"_s;
}

void CommentAttachmentsModel::setComment(const QString &imageUrl, const QString &authorName,
                                         const std::optional<QString> &authorAvatarUrl,
                                         const std::optional<QDateTime> &createdAt)
{
    QList<Row> rows;
    QList<TaskMediaEntry> entries;
    const QList<CommentAttachment> list = imageUrl.isEmpty() ? QList<CommentAttachment>() : parseCommentAttachments(imageUrl);
    for (const CommentAttachment &a : list) {
        Row r;
        // An entry without a type counts as an image. Other unfamiliar types become File below,
        // but r.type keeps the original word, so an "audio" entry is a File row that can still be
        // labelled "Âm thanh".
        r.type = a.value(u"type"_s, u"image"_s);
        r.url = a.value(u"url"_s);
        r.name = a.value(u"name"_s);
        if (a.contains(u"size"_s))
            r.rawSize = a.value(u"size"_s);
        r.size = sizeOf(r.rawSize).value_or(0);
        r.kind = r.type == u"image" ? Image : r.type == u"video" ? Video : File;
        if (r.kind != File) {
            // Read before the append, so it is the position the new entry will take. For an image,
            // a file and a video, the image gets 0 and the video gets 1, as the file adds no
            // entry.
            r.mediaIndex = int(entries.size());
            TaskMediaEntry e;
            e.createdAt = createdAt;
            e.isVideo = r.kind == Video;
            e.mime = a.value(u"mime"_s);
            e.name = r.name;
            e.senderAvatarUrl = authorAvatarUrl;
            e.senderName = authorName;
            e.size = r.size;
            e.url = r.url;
            entries.append(e);
        }
        rows.append(r);
    }
    // The old rows are removed and the new ones inserted as whole blocks. Both steps are skipped
    // for an empty list, because its last row would be -1 and the model signals need a valid
    // range.
    if (!m_rows.isEmpty()) {
        beginRemoveRows({}, 0, int(m_rows.size()) - 1);
        m_rows.clear();
        endRemoveRows();
    }
    // Replaced while the model has no rows, so a view that reacts to the insertion finds entries
    // that match the new mediaIndex values.
    m_entries = entries;
    if (!rows.isEmpty()) {
        beginInsertRows({}, 0, int(rows.size()) - 1);
        m_rows = rows;
        endInsertRows();
    }
}

QVariant CommentAttachmentsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows.at(index.row());
    switch (role) {
    case KindRole: return int(r.kind);
    case UrlRole: return r.url;
    case ImageSourceRole: return r.kind == Image && isFetchableUrl(r.url) ? QUrl(r.url, QUrl::StrictMode) : QUrl();
    case NameRole: return r.name;
    case SizeRole: return r.size;
    case RawSizeRole: return r.rawSize.value_or(QString());
    case TypeRole: return r.type;
    case MediaIndexRole: return r.mediaIndex;
    case TitleRole: return r.name.isEmpty() ? commentKindLabel(r.type) : r.name;
    case SubtitleRole: {
        const std::optional<qint64> n = sizeOf(r.rawSize);
        // A video with a missing or zero size shows no subtitle. Other kinds show a size of "0" as
        // a size and fall back to the kind label when the size is missing or unreadable.
        if (r.kind == Video)
            return r.size > 0 ? Formatters::fileSize(r.size) : QString();
        return n ? Formatters::fileSize(*n) : commentKindLabel(r.type);
    }
    default: return {};
    }
}

QHash<int, QByteArray> CommentAttachmentsModel::roleNames() const
{
    return {{KindRole, "kind"},           {UrlRole, "url"},         {ImageSourceRole, "imageSource"},
            {NameRole, "name"},           {SizeRole, "size"},       {RawSizeRole, "rawSize"},
            {TypeRole, "type"},           {MediaIndexRole, "mediaIndex"},
            {TitleRole, "title"},         {SubtitleRole, "subtitle"}};
}

} // namespace kv::tasks
