/*
 * Text rules for a chat composer, written as functions that keep nothing between calls: the caller
 * passes in the text, caret, ranges or drag values and stores the result. For mentions, the start
 * and lowercased query found before the caret lead to candidate rows, and a chosen row to the text
 * to insert; the resulting ranges are then carried across later edits. The style ranges combine
 * those mentions with Markdown pairs and font-size spans for the highlighter. The rest picks the
 * outgoing format, counts down the buzz wait and sizes or dismisses the pickers.
 */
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
constexpr double kDismissDragPx = 22;
constexpr double kDismissFlingPxPerS = 300;
constexpr double kSheetFlingPxPerS = 700;

// The end of an opening tag <span style="font-size: Npx;"> at p (the property's name in any case, the
// size in whole pixels), or -1. Only this form passes the conversion to HTML as a tag and keeps a size.
qsizetype fontSizeTagEnd(QStringView t, qsizetype p, int *pixels)
{
    static const QLatin1StringView open("<span style=\"");
    static const QLatin1StringView property("font-size:");
    if (!t.sliced(p).startsWith(open))
        return -1;
    qsizetype i = p + open.size();
    if (!t.sliced(i).startsWith(property, Qt::CaseInsensitive))
        return -1;
    i += property.size();
    while (i < t.size() && t[i] == u' ')
        ++i;
    const qsizetype digits = i;
    int value = 0;
    // At most four ASCII digits are read, so value cannot overflow; a fifth digit fails the "px"
    // check below. isDigit() alone would also accept digits of other scripts.
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128 && i - digits < 4)
        value = value * 10 + (t[i++].unicode() - u'0');
    if (i == digits || value == 0 || !t.sliced(i).startsWith(QLatin1StringView("px;\">")))
        return -1;
    *pixels = value;
    // Skips the five characters of px;"> so the result is one past the tag: 31 for a tag at 0 with
    // size 18.
    return i + 5;
}

// Each font-size span paired with the nearest "</span>" after its opening tag.
void appendFontSizeSpans(const QString &text, QList<StyleRange> &out)
{
    static const QLatin1StringView close("</span>");
    const QStringView view(text);
    qsizetype from = 0;
    qsizetype closeAt = -1;
    while (true) {
        const qsizetype p = view.indexOf(QLatin1StringView("<span style=\""), from);
        if (p < 0)
            return;
        int pixels = 0;
        const qsizetype tagEnd = fontSizeTagEnd(view, p, &pixels);
        if (tagEnd < 0) {
            from = p + 1;
            continue;
        }
        if (closeAt < tagEnd)
            closeAt = view.indexOf(close, tagEnd); // found once per pair, so the scan stays linear
        // With no closing tag after this one, a later opening tag cannot have one either, so the
        // scan ends.
        if (closeAt < 0)
            return;
        out.append({int(p), int(tagEnd), StyleRange::Marker});
        if (closeAt > tagEnd)
            out.append({int(tagEnd), int(closeAt), StyleRange::FontSize, pixels});
        out.append({int(closeAt), int(closeAt + close.size()), StyleRange::Marker});
        from = closeAt + close.size();
    }
}
} // namespace

// Describes the edit by the common prefix p and the length difference alone. Deleting "ab " from
// "ab @An" gives p = 0, delta = -3 and d = 3, so the range 3..6 becomes 0..3.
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
        // The comparisons are strict, so text inserted exactly at a range's start or end keeps the
        // range; an insertion strictly inside drops it, as does a deletion that overlaps it.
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

// List order matters: ComposerHighlighter merges overlapping formats in this order, so a later
// range overrides the properties it shares with an earlier one, such as a marker's grey over a
// mention's green.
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
    appendFontSizeSpans(text, out);
    return out;
}

std::optional<MentionQuery> detectMentionQuery(const QString &text, int caret)
{
    if (caret < 0 || caret > text.size())
        return std::nullopt;
    // Caret 0 is handled apart because lastIndexOf() takes -1 as "start from the last character"
    // and would find an @ behind the caret.
    const qsizetype at = caret == 0 ? -1 : text.lastIndexOf(u'@', caret - 1);
    if (at < 0)
        return std::nullopt;
    const QStringView fragment = QStringView(text).sliced(at + 1, caret - at - 1);
    if (isMentionFragmentEnded(fragment))
        return std::nullopt;
    return MentionQuery{int(at), fragment.toString().toLower()};
}

// Matches any part of a name, so "l" finds "all". The comparison is case-sensitive and expects a
// lowercased query, as detectMentionQuery() returns.
bool offersAllMention(const QString &query)
{
    if (query.isEmpty())
        return true;
    static const QStringList names = {u"all"_s, u"tất cả"_s, u"tat ca"_s, u"tatca"_s};
    return std::any_of(names.begin(), names.end(), [&](const QString &n) { return n.contains(query); });
}

// The row for everyone comes first, then the members in their given order without the user's own
// entry.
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

// The returned length covers only the token, leaving the zero-width space and the space outside
// the mention: "An" inserts five characters with a length of 3.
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

// Elapsed time is rounded down to seconds, so the answer stays at least 1 until the wait is over:
// 59,999 ms gives 1 and 60,000 gives 0. A negative elapsed time, as after the clock is set back,
// counts as the full 60.
int buzzSecondsLeft(qint64 elapsedMs)
{
    if (elapsedMs < 0 || elapsedMs >= kBuzzCoolDownMs)
        return elapsedMs < 0 ? int(kBuzzCoolDownMs / 1000) : 0;
    return int(kBuzzCoolDownMs / 1000 - elapsedMs / 1000);
}

// Distance or speed alone is enough, and a value exactly at its limit does not dismiss.
bool composerDragDismisses(double dy, double velocity)
{
    return dy > kDismissDragPx || velocity > kDismissFlingPxPerS;
}

bool sheetDragCloses(double dy, double velocity, double height)
{
    return dy > height / 2 || velocity > kSheetFlingPxPerS;
}

// The share of the screen is clamped: a height of 1000 gives the emoji picker 620 instead of 650,
// and other kinds 500.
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
