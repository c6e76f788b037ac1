#include "features/tasks/comments/comment_mentions.h"

#include "features/tasks/models/task.h"
#include "utils/text/mention_fragment.h"
#include "utils/text/vn_search.h"

#include <QSet>

#include <algorithm>

namespace kv {

using namespace Qt::Literals::StringLiterals;

void CommentMentionRanges::add(int start, int end)
{
    m_ranges.append(Range{start, end});
    std::stable_sort(m_ranges.begin(), m_ranges.end(), [](const Range &a, const Range &b) { return a.start < b.start; });
}

void CommentMentionRanges::update(const QString &before, const QString &after, int caretAfter)
{
    if (before == after || m_ranges.isEmpty())
        return;
    const int a = int(before.size());
    const int c = int(after.size());
    const int shortest = std::min(a, c);
    int p = 0;
    while (p < shortest && before.at(p) == after.at(p))
        ++p;
    if (c > a && caretAfter >= c - a && caretAfter <= c && caretAfter - (c - a) < p) {
        const int at = caretAfter - (c - a);
        if (QStringView(before).mid(at) == QStringView(after).mid(caretAfter))
            p = at; // the prefix up to `at` is common already (at < p)
    }
    // The common suffix, not overlapping the prefix: the change replaced [p, e) of the old text. For a
    // pure insertion e is p; text typed over a selection ends the change after what it replaced.
    int suffix = 0;
    while (suffix < shortest - p && before.at(a - 1 - suffix) == after.at(c - 1 - suffix))
        ++suffix;
    const int e = a - suffix;
    const int shift = c - a;
    QList<Range> kept;
    for (const Range &r : std::as_const(m_ranges)) {
        if (p < r.end && r.start < e)
            continue;
        // A pure insertion strictly inside a range touches it too.
        if (e == p && r.start < p && p < r.end)
            continue;
        Range moved = r;
        if (moved.start >= p) {
            moved.start += shift;
            moved.end += shift;
        }
        if (moved.start < 0 || moved.end > c || moved.start >= moved.end)
            continue;
        kept.append(moved);
    }
    m_ranges = kept;
}

std::optional<MentionQuery> detectMention(const QString &text, int caret)
{
    if (caret < 0 || caret > text.size())
        return std::nullopt;
    const QStringView prefix = QStringView(text).left(caret);
    const qsizetype at = prefix.lastIndexOf(u'@');
    if (at < 0)
        return std::nullopt;
    const QStringView fragment = prefix.mid(at + 1);
    if (isMentionFragmentEnded(fragment))
        return std::nullopt;
    return MentionQuery{fragment.toString().toLower(), int(at)};
}

QList<MiniProfile> mentionCandidates(const Task &task)
{
    QList<MiniProfile> out;
    QSet<QString> seen;
    const auto add = [&](const MiniProfile &p) {
        const QString key = p.id() ? u"id:"_s + *p.id() : u"name:"_s + p.displayName();
        if (seen.contains(key))
            return;
        seen.insert(key);
        out.append(p);
    };
    for (const MiniProfile &p : task.assigneeList())
        add(p);
    for (const MiniProfile &p : task.ownerList())
        add(p);
    if (task.creator())
        add(*task.creator());
    return out;
}

QList<MiniProfile> filterMentionCandidates(const QList<MiniProfile> &candidates, const QString &query)
{
    if (query.isEmpty())
        return candidates;
    QList<MiniProfile> out;
    for (const MiniProfile &p : candidates)
        if (vnContains(p.displayName(), query))
            out.append(p);
    return out;
}

MentionInsertion insertMention(const QString &text, int caret, int start, const QString &displayName)
{
    const int length = int(text.size());
    caret = std::clamp(caret, 0, length);
    start = std::clamp(start, 0, length);
    if (start > caret)
        start = caret;
    const QString token = u"@"_s + displayName;
    const QString inserted = token + QChar(0x200B) + u' ';
    MentionInsertion r;
    r.text = text.left(start) + inserted + text.mid(caret);
    r.caret = start + int(inserted.size());
    r.rangeStart = start;
    r.rangeEnd = start + int(token.size());
    return r;
}

} // namespace kv
