#pragma once

#include "models/profile.h"

#include <QList>
#include <QString>

#include <optional>

namespace kv {

class Task;

// The mention ranges of the comment field: [start, end) over "@" and the name (not the U+200B and space
// after it), sorted by start. A change of the text moves the ranges after it and drops the ones it touched.
class CommentMentionRanges
{
public:
    struct Range
    {
        int start = 0;
        int end = 0;
        bool operator==(const Range &) const = default;
    };

    const QList<Range> &ranges() const { return m_ranges; }
    bool isEmpty() const { return m_ranges.isEmpty(); }
    void add(int start, int end);
    void clear() { m_ranges.clear(); }
    // The text changed from `before` to `after`. `caretAfter`, when known, places an insertion typed
    // among equal characters ("@" typed just before "@Name") at the caret rather than after them.
    void update(const QString &before, const QString &after, int caretAfter = -1);

private:
    QList<Range> m_ranges;
};

// The mention being typed before the caret: the lower-cased text after the last "@" and that "@"'s
// position; none when there is no "@" before the caret or the fragment has ended.
struct MentionQuery
{
    QString query;
    int start = -1;
};
std::optional<MentionQuery> detectMention(const QString &text, int caret);

// The people of a task one can mention: assignees, owners, then the creator, each once (by id, or by
// name for a profile without id).
QList<MiniProfile> mentionCandidates(const Task &task);
// The candidates whose name holds the query (accents and "đ" folded as vnContains does).
QList<MiniProfile> filterMentionCandidates(const QList<MiniProfile> &candidates, const QString &query);

// The text with the fragment from `start` to `caret` replaced by "@" + name + U+200B + " ", and the caret
// after the space.
struct MentionInsertion
{
    QString text;
    int caret = 0;
    int rangeStart = 0;
    int rangeEnd = 0;
};
MentionInsertion insertMention(const QString &text, int caret, int start, const QString &displayName);

} // namespace kv
