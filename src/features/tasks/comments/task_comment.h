#pragma once

#include "models/profile.h"
#include "utils/result.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

// One comment of a task's thread, a row of `task_comments` with its author embedded under "profiles".
// `id`, `task_id` and `user_id` must be text (else the row cannot be read); every other column takes its
// default when missing or mistyped.
class TaskComment
{
public:
    static Result<TaskComment> fromJson(const QJsonObject &row);

    const QString &id() const { return m_id; }
    const QString &taskId() const { return m_taskId; }
    const QString &userId() const { return m_userId; }
    const QString &content() const { return m_content; }
    const QDateTime &createdAt() const { return m_createdAt; }
    const MiniProfile &profiles() const { return m_profiles; }
    const std::optional<QString> &imageUrl() const { return m_imageUrl; }
    const std::optional<QString> &parentId() const { return m_parentId; }
    const QStringList &likes() const { return m_likes; }
    bool edited() const { return m_edited; }
    const std::optional<QDateTime> &editedAt() const { return m_editedAt; }

    // A comment written by the system: its text starts with "[" and holds a "]" further on.
    bool isSystem() const;

    TaskComment withContent(QString content, QDateTime editedAt) const;
    TaskComment withLikes(QStringList likes) const;

    bool operator==(const TaskComment &other) const = default;

private:
    QString m_id;
    QString m_taskId;
    QString m_userId;
    QString m_content;
    QDateTime m_createdAt;
    MiniProfile m_profiles;
    std::optional<QString> m_imageUrl;
    std::optional<QString> m_parentId;
    QStringList m_likes;
    bool m_edited = false;
    std::optional<QDateTime> m_editedAt;
};

bool isSystemCommentText(const QString &content);

// One earlier version of a comment's text, a row of `task_comment_edit_history`. All three values are
// required; a row without them cannot be read.
struct CommentEditHistoryEntry
{
    QString id;
    QString oldContent;
    QDateTime editedAt;

    static Result<CommentEditHistoryEntry> fromJson(const QJsonObject &row);
};

// The attachments of a comment, read from the text of `image_url`: a JSON array of objects (each value as
// text, null as ""), a legacy JSON array of URL strings (each an image without a name), or one plain
// URL. An empty array gives nothing; any text that starts with "[" and is not one of the array forms is
// one image whose URL is the whole text. An attachment maps text keys to text values ("url", "type",
// "name", "size", "mime").
using CommentAttachment = QMap<QString, QString>;
QList<CommentAttachment> parseCommentAttachments(const QString &text);

// The comment text as escaped HTML: http(s) links as links, mentions ("@" up to U+200B or the end of the
// line) bold in the mention colour, line breaks as <br>, the writer's spacing kept. Colours are "#rrggbb"
// names. Linear in the text's length.
QString commentContentHtml(const QString &content, const QString &linkColor, const QString &mentionColor);

// The mime type of a file by its extension (case does not matter); "application/octet-stream" otherwise.
QString commentMimeFromExt(const QString &ext);
// "image", "video", "audio" or "file" by the mime type.
QString commentAttachmentType(const QString &mime);

} // namespace kv
