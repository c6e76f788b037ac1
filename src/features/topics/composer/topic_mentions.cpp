#include "features/topics/composer/topic_mentions.h"

#include "utils/text/vn_search.h"

#include <QRegularExpression>

#include <algorithm>

namespace kv::topics {

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr int kFallbackPixels = 18;
constexpr int kLargestPixels = 200;

void appendRange(qsizetype s, qsizetype e, int markerLength, StyleRange::Style style, QList<StyleRange> &out)
{
    out.append({int(s), int(s) + markerLength, StyleRange::Marker});
    out.append({int(s) + markerLength, int(e) - markerLength, style});
    out.append({int(e) - markerLength, int(e), StyleRange::Marker});
}

// Pairs of a doubled marker ("**", "__", "~~") around at least one character, each opening paired with
// the first marker after that character, read left to right. Where an opening finds no closing, no
// later one can.
void appendDoublePairs(QStringView text, QStringView marker, StyleRange::Style style, QList<StyleRange> &out)
{
    for (qsizetype at = text.indexOf(marker); at >= 0;) {
        const qsizetype close = text.indexOf(marker, at + 3);
        if (close < 0)
            return;
        appendRange(at, close + 2, 2, style, out);
        at = text.indexOf(marker, close + 2);
    }
}

// Pairs of single "*" that stand alone (no "*" on either side), taken two by two in order.
void appendItalicPairs(QStringView text, QList<StyleRange> &out)
{
    const qsizetype n = text.size();
    const auto lone = [&](qsizetype i) {
        return text[i] == u'*' && (i == 0 || text[i - 1] != u'*') && (i + 1 == n || text[i + 1] != u'*');
    };
    qsizetype open = -1;
    for (qsizetype i = text.indexOf(u'*'); i >= 0; i = text.indexOf(u'*', i + 1)) {
        if (!lone(i))
            continue;
        if (open < 0) {
            open = i;
        } else {
            appendRange(open, i + 1, 1, StyleRange::Italic, out);
            open = -1;
        }
    }
}
} // namespace

QList<MentionCandidate> mentionCandidates(const QList<Profile> &members, const QString &query, const QString &userId)
{
    QList<MentionCandidate> rows;
    if (query.isEmpty() || u"tất cả"_s.contains(query) || u"all"_s.contains(query) || u"tatca"_s.contains(query))
        rows.append({kEveryoneId.toString(), u"Tất cả"_s, {}});
    for (const Profile &p : members) {
        if (p.id() == userId)
            continue;
        const bool matches = query.isEmpty() || vnContains(p.displayName(), query)
                             || p.email().value_or(QString()).toLower().contains(query);
        if (matches)
            rows.append({p.id(), p.displayName(), p.avatarUrl().value_or(QString())});
    }
    return rows;
}

MentionInsert mentionToken(const MentionCandidate &candidate)
{
    const QString name = candidate.id == kEveryoneId ? u"Tất cả"_s : candidate.displayName;
    const QString token = u'@' + name;
    return {token + u' ', int(token.size())};
}

QList<StyleRange> styleRanges(const QString &text, const QList<MentionRange> &mentions)
{
    QList<StyleRange> out;
    const int size = int(text.size());
    for (const MentionRange &m : mentions) {
        const int s = std::clamp(m.start, 0, size);
        const int e = std::clamp(m.end, 0, size);
        if (s < e)
            out.append({s, e, StyleRange::Mention});
    }
    static const QRegularExpression spanOpen(uR"(<span\s+style="font-size:\s*(\d+)px;">)"_s,
                                             QRegularExpression::CaseInsensitiveOption);
    // Text that is not valid UTF-16 has no styled stretches, as the patterns of these rules refused it.
    if (!QStringView(text).isValidUtf16())
        return out;
    appendDoublePairs(text, u"**", StyleRange::Bold, out);
    appendDoublePairs(text, u"__", StyleRange::Underline, out);
    appendItalicPairs(text, out);
    appendDoublePairs(text, u"~~", StyleRange::Strike, out);
    // Each opening tag pairs with the first "</span>" after it; an opening tag inside a pair is text.
    // The closing tag is looked up again only once the scan has passed it, and where none follows no
    // later tag can pair either: the text is read once.
    int last = 0;
    qsizetype close = -2;
    for (auto it = spanOpen.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int s = int(m.capturedStart());
        if (s < last)
            continue;
        const int tagEnd = int(m.capturedEnd());
        if (close == -2 || close < tagEnd)
            close = text.indexOf(u"</span>"_s, tagEnd, Qt::CaseInsensitive);
        if (close < 0)
            break;
        const int e = int(close) + 7;
        bool ok = false;
        const int parsed = m.captured(1).toInt(&ok);
        // A size that does not fit a number falls back; an absurd one is kept drawable.
        const int pixels = ok && parsed > 0 ? std::min(parsed, kLargestPixels) : kFallbackPixels;
        out.append({s, tagEnd, StyleRange::Marker});
        out.append({tagEnd, e - 7, StyleRange::FontSize, pixels});
        out.append({e - 7, e, StyleRange::Marker});
        last = e;
    }
    return out;
}

} // namespace kv::topics
