#include "features/tasks/comments/task_comment.h"

#include "utils/mime_types.h"

#include "models/json_fields.h"
#include "models/json_whole_number.h"
#include "models/wire_time.h"
#include "utils/clock.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace kv {

using namespace Qt::Literals::StringLiterals;

Result<TaskComment> TaskComment::fromJson(const QJsonObject &row)
{
    const QJsonValue id = row.value(u"id"_s);
    const QJsonValue taskId = row.value(u"task_id"_s);
    const QJsonValue userId = row.value(u"user_id"_s);
    if (!id.isString() || !taskId.isString() || !userId.isString())
        return Error::other(u"bình luận thiếu id, task_id hoặc user_id"_s);
    TaskComment c;
    c.m_id = id.toString();
    c.m_taskId = taskId.toString();
    c.m_userId = userId.toString();
    c.m_content = json::text(row.value(u"content"_s));
    const std::optional<QDateTime> created = parseWireTime(row.value(u"created_at"_s));
    c.m_createdAt = created ? created->toLocalTime() : clock().now().toLocalTime();
    Result<MiniProfile> profile = MiniProfile::fromJson(row.value(u"profiles"_s));
    if (profile.ok())
        c.m_profiles = std::move(profile).value();
    c.m_imageUrl = json::optText(row.value(u"image_url"_s));
    c.m_parentId = json::optText(row.value(u"parent_id"_s));
    for (const QJsonValue &v : row.value(u"likes"_s).toArray())
        if (v.isString())
            c.m_likes.append(v.toString());
    c.m_edited = json::flag(row.value(u"edited"_s));
    const std::optional<QDateTime> edited = parseWireTime(row.value(u"edited_at"_s));
    if (edited)
        c.m_editedAt = edited->toLocalTime();
    return c;
}

bool isSystemCommentText(const QString &content)
{
    return content.startsWith(u'[') && content.indexOf(u']', 1) > 0;
}

bool TaskComment::isSystem() const
{
    return isSystemCommentText(m_content);
}

TaskComment TaskComment::withContent(QString content, QDateTime editedAt) const
{
    TaskComment c = *this;
    c.m_content = std::move(content);
    c.m_edited = true;
    c.m_editedAt = std::move(editedAt);
    return c;
}

TaskComment TaskComment::withLikes(QStringList likes) const
{
    TaskComment c = *this;
    c.m_likes = std::move(likes);
    return c;
}

Result<CommentEditHistoryEntry> CommentEditHistoryEntry::fromJson(const QJsonObject &row)
{
    const QJsonValue id = row.value(u"id"_s);
    const QJsonValue old = row.value(u"old_content"_s);
    const std::optional<QDateTime> at = parseWireTime(row.value(u"edited_at"_s));
    if (!id.isString() || !old.isString() || !at)
        return Error::other(u"dòng lịch sử thiếu giá trị"_s);
    return CommentEditHistoryEntry{id.toString(), old.toString(), at->toLocalTime()};
}

namespace {

QString valueText(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return {};
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Bool:
        return v.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Double: {
        if (const std::optional<qint64> whole = json::optWholeInt(v))
            return QString::number(*whole);
        return QString::number(v.toDouble(), 'g', 17);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    }
    return {};
}

CommentAttachment imageOf(const QString &url)
{
    return CommentAttachment{{u"url"_s, url}, {u"type"_s, u"image"_s}, {u"name"_s, QString()}};
}

} // namespace

QList<CommentAttachment> parseCommentAttachments(const QString &text)
{
    if (!text.startsWith(u'['))
        return {imageOf(text)};
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isArray())
        return {imageOf(text)};
    const QJsonArray array = doc.array();
    if (array.isEmpty())
        return {};
    QList<CommentAttachment> out;
    out.reserve(array.size());
    if (array.first().isObject()) {
        for (const QJsonValue &v : array) {
            if (!v.isObject())
                return {imageOf(text)};
            CommentAttachment a;
            const QJsonObject o = v.toObject();
            for (auto it = o.begin(); it != o.end(); ++it)
                a.insert(it.key(), valueText(it.value()));
            out.append(a);
        }
        return out;
    }
    for (const QJsonValue &v : array) {
        if (!v.isString())
            return {imageOf(text)};
        out.append(imageOf(v.toString()));
    }
    return out;
}

QString commentContentHtml(const QString &content, const QString &linkColor, const QString &mentionColor)
{
    static const QRegularExpression pattern(uR"((@[^\x{200B}\n]+\x{200B}?)|(https?://[^\s<>"]+))"_s);
    QString html;
    html.reserve(content.size() + 64);
    const auto plain = [&html](QStringView part) {
        for (const QChar ch : part) {
            if (ch == u'\n')
                html += u"<br>"_s;
            else if (ch == u'<')
                html += u"&lt;"_s;
            else if (ch == u'>')
                html += u"&gt;"_s;
            else if (ch == u'&')
                html += u"&amp;"_s;
            else if (ch == u'"')
                html += u"&quot;"_s;
            else
                html += ch;
        }
    };
    qsizetype at = 0;
    auto it = pattern.globalMatch(content);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        plain(QStringView(content).mid(at, m.capturedStart() - at));
        if (m.capturedLength(1) > 0) {
            html += u"<b style=\"color:"_s + mentionColor + u"\">"_s;
            plain(m.capturedView(1));
            html += u"</b>"_s;
        } else {
            const QString url = m.captured(2);
            html += u"<a href=\""_s + QString(url).toHtmlEscaped() + u"\" style=\"color:"_s + linkColor + u"\">"_s;
            plain(url);
            html += u"</a>"_s;
        }
        at = m.capturedEnd();
    }
    plain(QStringView(content).mid(at));
    // The writer's spacing (runs of spaces, indentation) stays as written; lines still wrap.
    return u"<span style=\"white-space:pre-wrap\">"_s + html + u"</span>"_s;
}

QString commentMimeFromExt(const QString &ext)
{
    return mimeFromExtension(ext);
}

QString commentAttachmentType(const QString &mime)
{
    if (mime.startsWith(u"image/"))
        return u"image"_s;
    if (mime.startsWith(u"video/"))
        return u"video"_s;
    if (mime.startsWith(u"audio/"))
        return u"audio"_s;
    return u"file"_s;
}

} // namespace kv
