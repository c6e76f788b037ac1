#pragma once

#include "features/tasks/attachments/task_media.h"
#include "features/tasks/comments/task_comment.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSizeF>
#include <QString>

#include <optional>

namespace kv::tasks {

// A comment's attachment list and its reader (`task_comments.image_url`), shared with the comment itself.
using kv::CommentAttachment;
using kv::parseCommentAttachments;

// The size of a comment's video tile in `available` width (negative or infinite: unbounded): 260 wide when
// there is room, else the width; 16:9.
QSizeF commentVideoTileSize(qreal available);

// The title a comment's file card falls back to without a name: "Video", "Âm thanh" or "Tệp".
QString commentKindLabel(const QString &kind);

// The attachments of one comment in order: thumbnails for pictures, tiles for videos, cards for the
// other files; and the media entries of its pictures and videos with each one's index among them.
class CommentAttachmentsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Kind { Image, Video, File };
    Q_ENUM(Kind)
    enum Role {
        KindRole = Qt::UserRole + 1,
        UrlRole,
        ImageSourceRole,
        NameRole,
        SizeRole,
        RawSizeRole,
        TypeRole,
        MediaIndexRole,
        TitleRole,
        SubtitleRole,
    };

    struct Row
    {
        Kind kind = Image;
        QString url;
        QString name;
        qint64 size = 0;
        std::optional<QString> rawSize;
        QString type;
        int mediaIndex = -1;
    };

    using QAbstractListModel::QAbstractListModel;

    // The comment: its attachment list and what its media entries carry.
    void setComment(const QString &imageUrl, const QString &authorName, const std::optional<QString> &authorAvatarUrl,
                    const std::optional<QDateTime> &createdAt);
    const QList<Row> &rows() const { return m_rows; }
    const QList<TaskMediaEntry> &mediaEntries() const { return m_entries; }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<Row> m_rows;
    QList<TaskMediaEntry> m_entries;
};

} // namespace kv::tasks
