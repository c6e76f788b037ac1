#include "features/chat/composer/composer_text.h"

#include "utils/text/mention_fragment.h"
#include "utils/text/text_format_utils.h"
#include "utils/text/vn_search.h"

#include <QStringList>

#include <algorithm>

namespace kv {

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr QChar kZeroWidthSpace(0x200B);
constexpr qint64 kBuzzCoolDownMs = 60'000;
} // namespace

QList<MentionRange> updateMentionRanges(const QString &oldText, const QString &newText,
                                        const QList<MentionRange> &ranges)
{
    if (ranges.isEmpty())
        return ranges;
    const int shortest = int(std::min(oldText.size(), newText.size()));
    int p = 0;
    while (p < shortest && oldText[p] == newText[p])
        ++p;
    const int delta = int(newText.size() - oldText.size());
    const int d = delta < 0 ? p - delta : p;
    QList<MentionRange> kept;
    for (MentionRange r : ranges) {
        if (r.end > p && r.start < d)
            continue;
        if (r.start >= p) {
            r.start += delta;
            r.end += delta;
        }
        if (r.start < 0 || r.end > newText.size() || r.start >= r.end)
            continue;
        kept.append(r);
    }
    return kept;
}

QList<StyleRange> findStyleRanges(const QString &text, const QList<MentionRange> &mentions)
{
    QList<StyleRange> out;
    const int size = int(text.size());
    for (const MentionRange &m : mentions) {
        const int s = std::clamp(m.start, 0, size);
        const int e = std::clamp(m.end, 0, size);
        if (s < e)
            out.append({s, e, StyleRange::Mention});
    }
    for (const TextFormatUtils::MarkerPair &p : TextFormatUtils::markerPairs(text)) {
        StyleRange::Style style = StyleRange::Bold;
        switch (p.kind) {
        case TextFormatUtils::Marker::Bold: style = StyleRange::Bold; break;
        case TextFormatUtils::Marker::Underline: style = StyleRange::Underline; break;
        case TextFormatUtils::Marker::Italic: style = StyleRange::Italic; break;
        case TextFormatUtils::Marker::Strike: style = StyleRange::Strike; break;
        }
        out.append({int(p.open), int(p.innerStart), StyleRange::Marker});
        out.append({int(p.innerStart), int(p.innerEnd), style});
        out.append({int(p.innerEnd), int(p.close), StyleRange::Marker});
    }
    return out;
}

std::optional<MentionQuery> detectMentionQuery(const QString &text, int caret)
{
    if (caret < 0 || caret > text.size())
        return std::nullopt;
    const qsizetype at = caret == 0 ? -1 : text.lastIndexOf(u'@', caret - 1);
    if (at < 0)
        return std::nullopt;
    const QStringView fragment = QStringView(text).sliced(at + 1, caret - at - 1);
    if (isMentionFragmentEnded(fragment))
        return std::nullopt;
    return MentionQuery{int(at), fragment.toString().toLower()};
}

bool offersAllMention(const QString &query)
{
    if (query.isEmpty())
        return true;
    static const QStringList names = {u"all"_s, u"tất cả"_s, u"tat ca"_s, u"tatca"_s};
    return std::any_of(names.begin(), names.end(), [&](const QString &n) { return n.contains(query); });
}

QList<MentionCandidate> mentionCandidates(const QList<Profile> &members, const QString &query,
                                          const QString &userId)
{
    QList<MentionCandidate> rows;
    if (offersAllMention(query))
        rows.append({kAllMentionId.toString(), u"Tất cả"_s, {}});
    for (const Profile &p : members) {
        if (p.id() == userId)
            continue;
        if (!query.isEmpty() && !vnContains(p.displayName(), query))
            continue;
        rows.append({p.id(), p.displayName(), p.avatarUrl().value_or(QString())});
    }
    return rows;
}

MentionInsert mentionInsert(const MentionCandidate &candidate)
{
    const QString token = candidate.id == kAllMentionId ? u"@all"_s : u'@' + candidate.displayName;
    return {token + kZeroWidthSpace + u' ', int(token.size())};
}

OutgoingText outgoingText(const QString &trimmed)
{
    if (TextFormatUtils::hasMarkdown(trimmed))
        return {TextFormatUtils::markdownToHtml(trimmed), u"html"_s};
    return {trimmed, u"text"_s};
}

int buzzSecondsLeft(qint64 elapsedMs)
{
    if (elapsedMs < 0 || elapsedMs >= kBuzzCoolDownMs)
        return elapsedMs < 0 ? int(kBuzzCoolDownMs / 1000) : 0;
    return int(kBuzzCoolDownMs / 1000 - elapsedMs / 1000);
}

int pickerSheetHeight(PickerKind kind, double screenHeight)
{
    if (kind == PickerKind::Emoji)
        return int(std::clamp(screenHeight * 0.65, 360.0, 620.0));
    return int(std::clamp(screenHeight * 0.5, 320.0, 520.0));
}

int pickerDialogHeight(PickerKind kind)
{
    return kind == PickerKind::Emoji ? 300 : 340;
}

} // namespace kv
