/*
 * Turns the composer's text and pending attachments into messages that answer one post. sendOpsFor
 * packs the uploads and sends of one group and post into callables, and the two send functions
 * work only through those. sendTextOnly makes a single call, while sendWithAttachments finishes
 * its uploads before the first send, then sends one message after another. Its outcome records
 * what went out, so that a caller can tell a partial send from a complete one.
 */
#include "features/topics/send/topic_sender.h"

#include "features/chat/models/message.h"
#include "features/chat/providers/messages_notifier.h"
#include "services/uploads/api_service.h"
#include "utils/text/text_format_utils.h"

#include <QPointer>

#include <vector>

namespace kv::topics {

using namespace Qt::Literals::StringLiterals;

SendOps sendOpsFor(MessagesNotifier *messages, QString groupId, QString rootId)
{
    QPointer<MessagesNotifier> list(messages);
    SendOps ops;
    ops.upload = [groupId](QByteArray bytes, QString name, QString mime) {
        return ApiService::instance()->uploadChatFile(std::move(bytes), std::move(name), groupId, std::move(mime));
    };
    // The captures live in the callable, not in the coroutine's frame, so they are read only
    // before the co_await. Reading them after a suspension would need the SendOps to be still
    // alive.
    ops.sendText = [list, rootId](QString content, QString type, std::optional<QJsonObject> meta) -> QCoro::Task<bool> {
        if (!list)
            co_return false;
        std::optional<QString> reply = rootId;
        QCoro::Task<bool> task = list->sendText(std::move(content), std::move(type), std::move(meta), std::move(reply));
        co_return co_await std::move(task);
    };
    ops.sendFile = [list, rootId](QString type, FileMetadata file, QString caption, QJsonObject extra) -> QCoro::Task<bool> {
        if (!list)
            co_return false;
        std::optional<QString> reply = rootId;
        QCoro::Task<bool> task = list->sendFile(std::move(type), std::move(file), std::move(caption), std::move(extra),
                                                std::move(reply));
        co_return co_await std::move(task);
    };
    ops.sendFiles = [list, rootId](QString caption, QList<FileMetadata> files, QJsonObject extra) -> QCoro::Task<bool> {
        if (!list)
            co_return false;
        std::optional<QString> reply = rootId;
        QCoro::Task<bool> task = list->sendFiles(std::move(caption), std::move(files), std::move(reply), std::move(extra));
        co_return co_await std::move(task);
    };
    return ops;
}

std::optional<QJsonObject> replyMeta(const std::optional<QString> &replyCommentId)
{
    // An empty id counts as no target, so an empty reply_comment is never written.
    if (!replyCommentId || replyCommentId->isEmpty())
        return std::nullopt;
    return QJsonObject{{Message::kMetaReplyComment, *replyCommentId}};
}

QCoro::Task<bool> sendTextOnly(SendOps ops, QString text, std::optional<QString> replyCommentId)
{
    // Content and type are chosen by the same flag: converted HTML must not go out typed as text,
    // nor plain text as HTML.
    const bool markdown = TextFormatUtils::hasMarkdown(text);
    QString content = markdown ? TextFormatUtils::markdownToHtml(text) : text;
    QString type = markdown ? Message::kTypeHtml : Message::kTypeText;
    std::optional<QJsonObject> meta = replyMeta(replyCommentId);
    QCoro::Task<bool> task = ops.sendText(std::move(content), std::move(type), std::move(meta));
    co_return co_await std::move(task);
}

namespace {

// Picks the message type from the MIME prefix: "video/mp4" gives kTypeVideo, "audio/ogg" gives
// kTypeAudio, and "application/pdf" or an empty type falls through to kTypeFile.
QString fileContentType(const QString &mime)
{
    if (mime.startsWith(u"video/"_s))
        return Message::kTypeVideo;
    if (mime.startsWith(u"audio/"_s))
        return Message::kTypeAudio;
    return Message::kTypeFile;
}

// Uploads every attachment of the list at once and waits for all; none when any failed.
QCoro::Task<std::optional<QList<FileMetadata>>> uploadAll(const SendOps &ops, const QList<PendingAttachment> &list)
{
    // QCoro tasks start when they are called, so filling this vector first lets the uploads
    // overlap; awaiting inside the first loop would run them one by one. Both parameters are
    // references into the caller's frame, which must await this task to the end.
    std::vector<QCoro::Task<Result<FileMetadata>>> running;
    running.reserve(size_t(list.size()));
    for (const PendingAttachment &a : list) {
        QByteArray bytes = a.bytes;
        QString name = a.name;
        QString mime = a.mimeType;
        running.push_back(ops.upload(std::move(bytes), std::move(name), std::move(mime)));
    }
    QList<FileMetadata> done;
    bool failed = false;
    for (size_t i = 0; i < running.size(); ++i) {
        QCoro::Task<Result<FileMetadata>> &task = running[i];
        // Awaiting in list order, whichever upload finishes first, keeps record i matched to
        // attachment i. sendWithAttachments relies on that when it pairs files with their records.
        Result<FileMetadata> r = co_await std::move(task);
        if (!r.ok()) {
            failed = true;
            // The loop goes on after a failure so that the remaining uploads are also awaited
            // before the function returns.
            continue;
        }
        FileMetadata f = std::move(r).value();
        const PendingAttachment &a = list.at(qsizetype(i));
        if (a.folderFileCount)
            f = f.withIsFolder(true).withFolderFileCount(*a.folderFileCount);
        done.append(f);
    }
    if (failed)
        co_return std::nullopt;
    co_return done;
}

} // namespace

QCoro::Task<SendOutcome> sendWithAttachments(SendOps ops, QString text, std::optional<QString> replyCommentId,
                                             QList<PendingAttachment> attachments)
{
    SendOutcome out;
    QList<PendingAttachment> images, files;
    // Each group keeps the order in which the attachments were added.
    for (const PendingAttachment &a : attachments)
        (a.isImage() ? images : files).append(a);

    QCoro::Task<std::optional<QList<FileMetadata>>> imageUploads = uploadAll(ops, images);
    std::optional<QList<FileMetadata>> imageRecords = co_await std::move(imageUploads);
    // The untouched outcome says that nothing went out. An empty image list does not stop here,
    // since it uploads to an empty list, not to nullopt.
    if (!imageRecords)
        co_return out;
    QCoro::Task<std::optional<QList<FileMetadata>>> fileUploads = uploadAll(ops, files);
    std::optional<QList<FileMetadata>> fileRecords = co_await std::move(fileUploads);
    if (!fileRecords)
        co_return out;

    std::optional<QString> caption = text.isEmpty() ? std::nullopt : std::optional(text);
    std::optional<QJsonObject> meta = replyMeta(replyCommentId);
    // firstSent follows the first message alone, while ok needs all of them. If the text goes out,
    // the album fails and a PDF goes out, the result is firstSent true, ok false and only the
    // PDF's id in sentIds. With no attachments nothing is sent and ok is true, so a text alone
    // belongs to sendTextOnly.
    bool first = true;
    bool allOk = true;
    auto noteFirst = [&](bool sent) {
        if (first)
            out.firstSent = sent;
        first = false;
        allOk = allOk && sent;
    };

    if (caption && !images.isEmpty() && !files.isEmpty()) {
        QString t = *caption;
        QString type = Message::kTypeText;
        std::optional<QJsonObject> m = meta;
        QCoro::Task<bool> task = ops.sendText(std::move(t), std::move(type), std::move(m));
        const bool sent = co_await std::move(task);
        noteFirst(sent);
        // Text and reply target are cleared even when this send failed, so a later message never
        // carries them in its place; firstSent tells the caller about the loss.
        caption.reset();
        meta.reset();
    }
    if (!images.isEmpty()) {
        // Index 0 exists because a successful upload gives one record per image. The text goes
        // both on the first record and as the album's caption.
        QList<FileMetadata> records = *imageRecords;
        if (caption)
            records[0] = records[0].withCaption(*caption);
        QString c = caption.value_or(QString());
        QJsonObject extra = meta.value_or(QJsonObject());
        QCoro::Task<bool> task = ops.sendFiles(std::move(c), std::move(records), std::move(extra));
        const bool sent = co_await std::move(task);
        noteFirst(sent);
        if (sent) {
            for (const PendingAttachment &a : images)
                out.sentIds.append(a.id);
        }
        caption.reset();
        meta.reset();
    }
    // A failed file does not stop the ones after it. Only the first pass can still hold the text
    // and reply target, and only when there were no images.
    for (qsizetype i = 0; i < files.size(); ++i) {
        const FileMetadata &record = fileRecords->at(i);
        QString c = caption.value_or(QString());
        QString type = fileContentType(files.at(i).mimeType);
        QJsonObject extra = meta.value_or(QJsonObject());
        QCoro::Task<bool> task = ops.sendFile(std::move(type), record, std::move(c), std::move(extra));
        const bool sent = co_await std::move(task);
        noteFirst(sent);
        if (sent)
            out.sentIds.append(files.at(i).id);
        caption.reset();
        meta.reset();
    }
    out.ok = allOk;
    co_return out;
}

} // namespace kv::topics
