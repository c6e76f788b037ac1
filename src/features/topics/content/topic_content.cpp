#include "features/topics/content/topic_content.h"

#include "features/chat/bubbles/linkable_text.h"
#include "features/topics/composer/topic_mentions.h"
#include "utils/text/text_format_utils.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace kv::topics {

using namespace Qt::Literals::StringLiterals;

QString quotePreview(const Message &m)
{
    if (m.recalled())
        return u"Bình luận đã thu hồi"_s;
    const QString &type = m.contentType();
    if (type == Message::kTypeImage) {
        if (m.isMultiImage())
            return u"📷 "_s + QString::number(m.files().value_or(QList<FileMetadata>()).size()) + u" ảnh"_s;
        return u"📷 Hình ảnh"_s;
    }
    if (type == Message::kTypeVideo)
        return u"🎬 Video"_s;
    if (type == Message::kTypeAudio)
        return u"🎧 Âm thanh"_s;
    if (type == Message::kTypeFile) {
        const QString name = m.metadata().value(u"file_name"_s).toString();
        return u"📎 "_s + (name.isEmpty() ? u"Tệp"_s : name);
    }
    if (type == Message::kTypeHtml)
        return TextFormatUtils::htmlToMarkdown(m.content());
    return m.content();
}

QList<ReactionGroup> reactionGroups(const QList<MessageReaction> &reactions, const QString &myUserId)
{
    QList<ReactionGroup> groups;
    QHash<QString, qsizetype> at;
    for (const MessageReaction &r : reactions) {
        if (r.userId().isEmpty())
            continue;
        auto it = at.constFind(r.emoji());
        if (it == at.cend()) {
            it = at.insert(r.emoji(), groups.size());
            ReactionGroup g;
            g.key = r.emoji();
            g.glyph = reactionGlyph(r.emoji());
            groups.append(g);
        }
        ReactionGroup &g = groups[*it];
        g.userIds.append(r.userId());
        g.displayNames.append(r.displayName().value_or(u"Người dùng"_s));
        g.mine = g.mine || (!myUserId.isEmpty() && r.userId() == myUserId);
    }
    return groups;
}

const QStringList &pickerKeys()
{
    static const QStringList keys = {u"thumbs_up"_s, u"heart"_s, u"laugh"_s, u"wow"_s, u"sad"_s, u"angry"_s};
    return keys;
}

Body bodyOf(const Message &m)
{
    Body b;
    const QString &type = m.contentType();
    if (type == Message::kTypeHtml) {
        b.kind = Body::Html;
        b.text = TextFormatUtils::htmlToMarkdown(m.content());
        return b;
    }
    if (type != Message::kTypeImage && type != Message::kTypeVideo && type != Message::kTypeAudio
        && type != Message::kTypeFile) {
        b.text = m.content();
        return b;
    }
    if (m.isMultiImage()) {
        b.kind = Body::Images;
        const QList<FileMetadata> files = m.files().value_or(QList<FileMetadata>());
        for (const FileMetadata &f : files)
            b.imageUrls.append(f.url());
        if (!files.isEmpty())
            b.caption = files.first().caption().value_or(QString());
        return b;
    }
    b.file = m.file();
    if (type == Message::kTypeImage) {
        b.kind = Body::Images;
        b.imageUrls.append(b.file ? b.file->url() : QString());
        b.caption = b.file ? b.file->caption().value_or(QString()) : QString();
    } else {
        b.kind = type == Message::kTypeVideo && b.file ? Body::Video : Body::FileCard;
        // Text sent together with files travels as the first file message's content.
        if (b.file && m.content() != b.file->fileName())
            b.caption = m.content();
    }
    if (b.caption.trimmed().isEmpty())
        b.caption.clear();
    return b;
}

QString fileKindWord(const QString &contentType)
{
    if (contentType == Message::kTypeVideo)
        return u"Video"_s;
    if (contentType == Message::kTypeAudio)
        return u"Âm thanh"_s;
    return u"Tệp"_s;
}

bool isOpenableFileUrl(const QString &url)
{
    return isOpenableLink(url.trimmed());
}

namespace {

QString styleTags(const StyleRange &r, bool open)
{
    switch (r.style) {
    case StyleRange::Bold: return open ? u"<b>"_s : u"</b>"_s;
    case StyleRange::Underline: return open ? u"<u>"_s : u"</u>"_s;
    case StyleRange::Italic: return open ? u"<i>"_s : u"</i>"_s;
    case StyleRange::Strike: return open ? u"<s>"_s : u"</s>"_s;
    case StyleRange::Marker: return open ? u"<span style=\"color:#8c9e9e9e\">"_s : u"</span>"_s;
    case StyleRange::FontSize:
        return open ? u"<span style=\"font-size:%1px\">"_s.arg(std::clamp(r.pixelSize, 1, 96)) : u"</span>"_s;
    case StyleRange::Mention: return open ? u"<b>"_s : u"</b>"_s;
    }
    return {};
}

} // namespace

QString styledMarkdownHtml(const QString &markdown)
{
    const QList<StyleRange> ranges = styleRanges(markdown, {});
    std::vector<int> bounds = {0, int(markdown.size())};
    for (const StyleRange &r : ranges) {
        bounds.push_back(r.start);
        bounds.push_back(r.end);
    }
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    // A range covers the piece between two neighbouring bounds s and e when it starts at or before s
    // and ends after s. The ranges covering the current piece are kept in their list order, so that
    // each piece opens them in that order and closes them in reverse, without reading every range
    // for every piece.
    std::vector<qsizetype> byStart(size_t(ranges.size()));
    std::vector<qsizetype> byEnd(size_t(ranges.size()));
    for (qsizetype k = 0; k < ranges.size(); ++k)
        byStart[size_t(k)] = byEnd[size_t(k)] = k;
    std::stable_sort(byStart.begin(), byStart.end(), [&](qsizetype a, qsizetype b) { return ranges[a].start < ranges[b].start; });
    std::stable_sort(byEnd.begin(), byEnd.end(), [&](qsizetype a, qsizetype b) { return ranges[a].end < ranges[b].end; });
    std::vector<qsizetype> covering; // list order
    size_t nextStart = 0;
    size_t nextEnd = 0;
    QString out;
    out.reserve(markdown.size() * 2);
    for (size_t i = 0; i + 1 < bounds.size(); ++i) {
        const int s = bounds[i];
        const int e = bounds[i + 1];
        for (; nextStart < byStart.size() && ranges[byStart[nextStart]].start <= s; ++nextStart) {
            const qsizetype k = byStart[nextStart];
            if (ranges[k].end > s)
                covering.insert(std::upper_bound(covering.begin(), covering.end(), k), k);
        }
        for (; nextEnd < byEnd.size() && ranges[byEnd[nextEnd]].end <= s; ++nextEnd) {
            const auto at = std::lower_bound(covering.begin(), covering.end(), byEnd[nextEnd]);
            if (at != covering.end() && *at == byEnd[nextEnd])
                covering.erase(at);
        }
        for (const qsizetype k : covering)
            out += styleTags(ranges[k], true);
        // The piece escaped, line breaks as <br>, plain stretches appended whole.
        qsizetype plain = s;
        for (qsizetype at = s; at < e; ++at) {
            QStringView escaped;
            switch (markdown[at].unicode()) {
            case u'<': escaped = u"&lt;"; break;
            case u'>': escaped = u"&gt;"; break;
            case u'&': escaped = u"&amp;"; break;
            case u'"': escaped = u"&quot;"; break;
            case u'\n': escaped = u"<br>"; break;
            default: continue;
            }
            out += QStringView(markdown).mid(plain, at - plain);
            out += escaped;
            plain = at + 1;
        }
        out += QStringView(markdown).mid(plain, e - plain);
        for (auto k = covering.rbegin(); k != covering.rend(); ++k)
            out += styleTags(ranges[*k], false);
    }
    return out;
}

} // namespace kv::topics
