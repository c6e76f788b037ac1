#pragma once

#include "features/chat/models/message.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace kv {

// One post with the comments on it, derived from the group's message list: the comments are the
// messages whose reply_to is the post's id, oldest first. The post is the list's copy when the list
// holds it, else the copy the caller had (not loaded yet, or hidden for the user).
struct TopicThread
{
    Message root;
    QList<Message> comments;
    QHash<QString, qsizetype> indexById;

    // The comment answered by `comment` (its reply_comment), when that one is in this thread.
    std::optional<Message> answeredOf(const Message &comment) const;
    qsizetype indexOf(const QString &id) const { return indexById.value(id, -1); }
};

// `newestFirst` is the group's list as the message list keeps it; `hasData` false while it has none.
TopicThread deriveTopicThread(const QList<Message> &newestFirst, const Message &callerRoot, bool hasData = true);

} // namespace kv
