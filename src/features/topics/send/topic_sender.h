#pragma once

#include "features/topics/attachments/topic_attachments.h"
#include "models/file_metadata.h"
#include "utils/result.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace kv {

class MessagesNotifier;

namespace topics {

// How a comment goes out: uploads and the three kinds of send, each already bound to the group and
// to the post the comments answer (reply_to).
struct SendOps
{
    std::function<QCoro::Task<Result<FileMetadata>>(QByteArray bytes, QString name, QString mime)> upload;
    std::function<QCoro::Task<bool>(QString content, QString contentType, std::optional<QJsonObject> metadata)> sendText;
    std::function<QCoro::Task<bool>(QString contentType, FileMetadata file, QString caption, QJsonObject extra)> sendFile;
    std::function<QCoro::Task<bool>(QString caption, QList<FileMetadata> files, QJsonObject extra)> sendFiles;
};

// The sends of `messages` (kept as a guarded pointer: a send after it went away fails) with uploads
// into the group's chat folder.
SendOps sendOpsFor(MessagesNotifier *messages, QString groupId, QString rootId);

// {"reply_comment": id} when answering a comment, else none.
std::optional<QJsonObject> replyMeta(const std::optional<QString> &replyCommentId);

// A text alone: "html" when it carries Markdown, else "text".
QCoro::Task<bool> sendTextOnly(SendOps ops, QString text, std::optional<QString> replyCommentId);

// What a send with attachments achieved, part by part, so that a failure keeps only what did not go.
struct SendOutcome
{
    bool ok = false;
    // The first message went out: it carried the text (when there was one) and the reply target.
    bool firstSent = false;
    // The attachments whose message went out.
    QList<int> sentIds;
};

// Images (in one album) and other files (one message each), uploaded first: the images together,
// then the other files together. The text is sent as typed, with the first message; it goes alone
// first when there are both images and other files. An upload failure sends nothing.
QCoro::Task<SendOutcome> sendWithAttachments(SendOps ops, QString text, std::optional<QString> replyCommentId,
                                             QList<PendingAttachment> attachments);

} // namespace topics
} // namespace kv
