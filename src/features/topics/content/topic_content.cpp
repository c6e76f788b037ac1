#include "features/topics/content/topic_content.h"

#include "features/chat/bubbles/linkable_text.h"
#include "features/topics/composer/topic_mentions.h"
#include "utils/text/html_entities.h"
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

// The tag that opens or closes a range. A font size is written as digits into `digits`, which the
// returned text then points into.
QStringView styleTag(const StyleRange &r, bool open, QStringView &digits, char16_t (&buffer)[4])
{
    digits = {};
    switch (r.style) {
    case StyleRange::Bold: return open ? u"<b>" : u"</b>";
    case StyleRange::Underline: return open ? u"<u>" : u"</u>";
    case StyleRange::Italic: return open ? u"<i>" : u"</i>";
    case StyleRange::Strike: return open ? u"<s>" : u"</s>";
    case StyleRange::Marker: return {}; // markers are left out of the drawing
    case StyleRange::FontSize: {
        if (!open)
            return u"</span>";
        int n = std::clamp(r.pixelSize, 1, 96);
        qsizetype at = 4;
        do {
            buffer[--at] = char16_t(u'0' + n % 10);
            n /= 10;
        } while (n > 0);
        digits = QStringView(buffer + at, 4 - at);
        return u"<span style=\"font-size:";
    }
    case StyleRange::Mention: return open ? u"<b>" : u"</b>";
    }
    return {};
}

// The indexes of `ranges` ordered by `key`, ties in list order; empty when the list is in that order
// already. The list is made of a few stretches in order (one per kind of marker), so those are merged
// in turn, each step linear; a list of many stretches is sorted instead.
std::vector<int> orderedBy(const QList<StyleRange> &ranges, int StyleRange::*key)
{
    const auto less = [&](int a, int b) { return ranges[a].*key < ranges[b].*key; };
    std::vector<int> runEnds;
    for (int k = 1; k <= int(ranges.size()); ++k)
        if (k == int(ranges.size()) || less(k, k - 1))
            runEnds.push_back(k);
    if (runEnds.size() <= 1)
        return {};
    std::vector<int> order(size_t(ranges.size()));
    for (int k = 0; k < int(ranges.size()); ++k)
        order[size_t(k)] = k;
    if (runEnds.size() > 16) {
        std::stable_sort(order.begin(), order.end(), less);
        return order;
    }
    for (size_t r = 1; r < runEnds.size(); ++r)
        std::inplace_merge(order.begin(), order.begin() + runEnds[r - 1], order.begin() + runEnds[r], less);
    return order;
}

// Walks the text piece by piece, the pieces cut at every start and end of a range, and hands each
// piece of output to `put`: the tags of the ranges covering the piece opened in list order, the
// piece escaped (line breaks as <br>), then the tags closed in reverse; a marker's piece is left out.
template<typename Put>
void renderStyled(const QString &markdown, const QList<StyleRange> &ranges, const std::vector<int> &byStartOrder,
                  const std::vector<int> &byEndOrder, Put &&put)
{
    const auto byStart = [&](size_t i) { return byStartOrder.empty() ? int(i) : byStartOrder[i]; };
    const auto byEnd = [&](size_t i) { return byEndOrder.empty() ? int(i) : byEndOrder[i]; };
    const size_t count = size_t(ranges.size());
    // A range covers the piece from s when it starts at or before s and ends after s. The ranges
    // covering the current piece are kept in their list order.
    std::vector<int> covering;
    size_t nextStart = 0;
    size_t nextEnd = 0;
    char16_t buffer[4];
    QStringView digits;
    const qsizetype size = markdown.size();
    const QChar *text = markdown.constData();
    for (qsizetype s = 0; s < size;) {
        for (; nextStart < count && ranges[byStart(nextStart)].start <= s; ++nextStart) {
            const int k = byStart(nextStart);
            if (ranges[k].end > s)
                covering.insert(std::upper_bound(covering.begin(), covering.end(), k), k);
        }
        for (; nextEnd < count && ranges[byEnd(nextEnd)].end <= s; ++nextEnd) {
            const auto at = std::lower_bound(covering.begin(), covering.end(), byEnd(nextEnd));
            if (at != covering.end() && *at == byEnd(nextEnd))
                covering.erase(at);
        }
        qsizetype e = size;
        if (nextStart < count)
            e = std::min<qsizetype>(e, ranges[byStart(nextStart)].start);
        if (nextEnd < count)
            e = std::min<qsizetype>(e, ranges[byEnd(nextEnd)].end);
        // The markers themselves ("**", the tags of a size span) are not drawn: the text reads as
        // formatted, as a sent message does.
        if (std::any_of(covering.begin(), covering.end(), [&](int k) { return ranges[k].style == StyleRange::Marker; })) {
            s = e;
            continue;
        }
        for (const int k : covering) {
            put(styleTag(ranges[k], true, digits, buffer));
            if (!digits.isEmpty()) {
                put(digits);
                put(u"px\">");
            }
        }
        forEachEscapedHtmlRun(QStringView(text + s, e - s), put);
        for (auto k = covering.rbegin(); k != covering.rend(); ++k)
            put(styleTag(ranges[*k], false, digits, buffer));
        s = e;
    }
}

} // namespace

QString styledMarkdownHtml(const QString &markdown)
{
    const QList<StyleRange> ranges = styleRanges(markdown, {});
    const std::vector<int> byStart = orderedBy(ranges, &StyleRange::start);
    const std::vector<int> byEnd = orderedBy(ranges, &StyleRange::end);
    // Measured first and written second, so the result is allocated once at its size.
    qsizetype length = 0;
    renderStyled(markdown, ranges, byStart, byEnd, [&length](QStringView piece) { length += piece.size(); });
    QString out(length, Qt::Uninitialized);
    QChar *to = out.data();
    renderStyled(markdown, ranges, byStart, byEnd, [&to](QStringView piece) {
        std::copy(piece.begin(), piece.end(), to);
        to += piece.size();
    });
    return out;
}

} // namespace kv::topics
