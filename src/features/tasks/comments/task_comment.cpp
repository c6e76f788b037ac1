/*
 * Turns rows of the comment tables into values, and comment text into what the screen shows. The
 * fromJson readers refuse a row only when a value it cannot do without is missing, and they shift
 * times to local time. parseCommentAttachments accepts several shapes of text and falls back to
 * one image rather than failing. commentContentHtml walks the text once, asking mentionEnd and
 * linkEnd where a marked piece ends and escaping what it copies from the text.
 */
#include "features/tasks/comments/task_comment.h"

#include "utils/mime_types.h"
#include "utils/text/html_entities.h"

#include "models/json_fields.h"
#include "models/json_whole_number.h"
#include "models/wire_time.h"
#include "utils/clock.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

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
    // A missing or unreadable creation time becomes the present moment, so createdAt holds a
    // date-time in either case.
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
    // The search begins after the opening bracket: "[a] done" gives 2 and counts, "[a" gives -1
    // and does not. The text alone decides; the user id plays no part.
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
        // Whole numbers are tried first so that a size of 2048 reads "2048"; other numbers take 17
        // significant digits, enough to read back the same double.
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
    // Text without a leading bracket is not parsed at all; an empty text also comes this way and
    // gives one image with an empty URL.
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
    // The first element settles which form the array has. An element of another kind further on
    // drops what was gathered and makes the whole text one image URL.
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

namespace {

bool isAsciiSpace(char16_t c)
{
    // Tab to carriage return takes in line feed, vertical tab and form feed. Other Unicode spaces,
    // such as U+00A0, do not count and stay part of a link.
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// The end of a mention starting with the "@" at `at`: a name of at least one character up to U+200B or a
// line break, and that U+200B; `at` when none starts there.
qsizetype mentionEnd(QStringView text, qsizetype at)
{
    // For "@An" followed by U+200B and " hi", with `at` 0, the scan stops at 3 and 4 is returned,
    // so the marker belongs to the mention. Without a marker the mention runs to the end of the
    // line.
    qsizetype end = at + 1;
    while (end < text.size() && text[end] != QChar(0x200B) && text[end] != u'\n')
        ++end;
    if (end == at + 1)
        return at;
    return end < text.size() && text[end] == QChar(0x200B) ? end + 1 : end;
}

// The end of an "http://" or "https://" link at `at` (at least one character after the scheme, up to
// white space, "<", ">" or a double quote); `at` when none starts there.
qsizetype linkEnd(QStringView text, qsizetype at)
{
    QStringView rest = text.sliced(at);
    if (!rest.startsWith(u"http"))
        return at;
    rest = rest.sliced(rest.startsWith(u"https") ? 5 : 4);
    if (!rest.startsWith(u"://"))
        return at;
    qsizetype end = text.size() - rest.size() + 3;
    const qsizetype bodyStart = end;
    while (end < text.size()) {
        const char16_t c = text[end].unicode();
        if (isAsciiSpace(c) || c == u'<' || c == u'>' || c == u'"')
            break;
        ++end;
    }
    return end > bodyStart ? end : at;
}

} // namespace

QString commentContentHtml(const QString &content, const QString &linkColor, const QString &mentionColor)
{
    const QStringView text(content);
    QString html;
    html.reserve(content.size() + content.size() / 8 + 64);
    html += u"<span style=\"white-space:pre-wrap\">";
    const auto plain = [&html](QStringView part) { forEachEscapedHtmlRun(part, [&html](QStringView run) { html += run; }); };
    // Text that is not valid UTF-16 is shown plain, as the patterns these rules come from refused it.
    const bool marked = text.isValidUtf16();
    // `done` is the end of what is already written, `at` the character under test. In "hi @An",
    // U+200B and "!", the mention spans 3 to 7: "hi " goes out plain, the piece in bold, and "!"
    // by the last call after the loop.
    qsizetype done = 0;
    for (qsizetype at = 0; marked && at < text.size();) {
        const char16_t c = text[at].unicode();
        const bool mention = c == u'@';
        const qsizetype end = mention ? mentionEnd(text, at) : c == u'h' ? linkEnd(text, at) : at;
        // Both finders give up after a few characters when nothing starts here, so stepping on by
        // one keeps the pass linear.
        if (end == at) {
            ++at;
            continue;
        }
        plain(text.sliced(done, at - done));
        const QStringView piece = text.sliced(at, end - at);
        if (mention) {
            html += u"<b style=\"color:";
            html += mentionColor;
            html += u"\">";
            plain(piece);
            html += u"</b>";
        } else {
            // A link holds no "<", ">", quote or line break: escaped for the attribute as for the text.
            html += u"<a href=\"";
            plain(piece);
            html += u"\" style=\"color:";
            html += linkColor;
            html += u"\">";
            plain(piece);
            html += u"</a>";
        }
        // Jumping past the piece keeps a link inside a mention, or an "@" inside a link, from
        // being marked a second time.
        at = done = end;
    }
    plain(text.sliced(done));
    // The writer's spacing (runs of spaces, indentation) stays as written; lines still wrap.
    html += u"</span>";
    return html;
}

QString commentMimeFromExt(const QString &ext)
{
    return mimeFromExtension(ext);
}

QString commentAttachmentType(const QString &mime)
{
    // The prefixes are compared with case, so the mime type is expected in lower case; an empty or
    // unknown type counts as a file.
    if (mime.startsWith(u"image/"))
        return u"image"_s;
    if (mime.startsWith(u"video/"))
        return u"video"_s;
    if (mime.startsWith(u"audio/"))
        return u"audio"_s;
    return u"file"_s;
}

} // namespace kv
