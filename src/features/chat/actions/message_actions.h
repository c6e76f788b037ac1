#pragma once

#include "features/chat/models/message.h"
#include "models/file_metadata.h"
#include "utils/result.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace kv {

class MessagesNotifier;

// The user's writes on the messages of an open chat: sends (a pending copy at once, the stored message
// in its place), edits, recall, delete, hide for me, pin and reactions, each shown at once and rolled
// back when the backend refuses. Sends and edits reach the group list of the same container.
class MessageActions : public QObject
{
    Q_OBJECT

public:
    explicit MessageActions(MessagesNotifier &list);
    ~MessageActions() override;

    // ---- sends: true when the message was stored
    QCoro::Task<bool> sendText(QString text, QString contentType, std::optional<QJsonObject> metadata,
                               std::optional<QString> replyTo);
    QCoro::Task<bool> sendFile(QString contentType, FileMetadata file, QString caption, QJsonObject extraMetadata,
                               std::optional<QString> replyTo);
    QCoro::Task<bool> sendFiles(QString caption, QList<FileMetadata> files, std::optional<QString> replyTo,
                                QJsonObject extraMetadata);

    // ---- changes of stored messages
    QCoro::Task<Result<void>> edit(QString messageId, QString content, std::optional<QString> contentType);
    QCoro::Task<Result<void>> recall(QString messageId);
    QCoro::Task<Result<void>> deleteMessage(QString messageId);
    // Fails when the backend refuses; the message is then back in the list.
    QCoro::Task<Result<void>> hideForMe(QString messageId);
    QCoro::Task<Result<void>> setPinned(QString messageId, bool pinned);
    QCoro::Task<> addReaction(QString messageId, QString reactionKey);
    void applyLocalMetadata(const QString &messageId, const QJsonObject &patch);

private:
    Message makePending(const QString &content, const QString &contentType, const QJsonObject &metadata,
                        const std::optional<QString> &replyTo) const;
    std::optional<ReplyInfo> buildReplyInfoFromState(const std::optional<QString> &quotedId) const;
    void removePending(const QString &id);
    QCoro::Task<bool> insertMessage(QJsonObject row, Message pending);
    void rollback(const std::optional<Message> &before, bool reinsert);
    QCoro::Task<Result<void>> writeOwnRow(QString messageId, std::optional<QJsonObject> values);

    MessagesNotifier &m_list;
};

} // namespace kv
