/*
 * Builds a thread from a flat message list in a single pass, splitting replies to the post from
 * the post itself. Comments are then put in time order. The id index is filled last, because
 * sorting would make its positions wrong, and answeredOf depends on them.
 */
#include "features/topics/thread/topic_thread.h"

#include <algorithm>

namespace kv {

std::optional<Message> TopicThread::answeredOf(const Message &comment) const
{
    const std::optional<QString> target = comment.topicReplyTo();
    if (!target)
        return std::nullopt;
    const qsizetype i = indexOf(*target);
    // The answered comment may be absent from the list, so a reply can have a target id and still
    // yield none here.
    if (i < 0)
        return std::nullopt;
    return comments.at(i);
}

TopicThread deriveTopicThread(const QList<Message> &newestFirst, const Message &callerRoot, bool hasData)
{
    TopicThread t;
    t.root = callerRoot;
    if (!hasData)
        return t;
    const QString &rootId = callerRoot.id();
    for (const Message &m : newestFirst) {
        const std::optional<QString> &replyTo = m.replyTo();
        if (replyTo && *replyTo == rootId)
            t.comments.append(m);
        else if (m.id() == rootId)
            t.root = m;
    }
    // The list is newest first: reversing gives creation order for all but equal or out-of-order
    // times, which the stable sort then settles.
    std::reverse(t.comments.begin(), t.comments.end());
    std::stable_sort(t.comments.begin(), t.comments.end(),
                     [](const Message &a, const Message &b) { return a.createdAtMs() < b.createdAtMs(); });
    t.indexById.reserve(t.comments.size());
    for (qsizetype i = 0; i < t.comments.size(); ++i)
        t.indexById.insert(t.comments.at(i).id(), i);
    return t;
}

} // namespace kv
