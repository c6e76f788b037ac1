#pragma once

// Names and small helpers shared by the parts of the message list. Texts live here, outside the
// coroutine bodies, where GCC 12 cannot always build string literals.

#include "features/chat/models/message.h"
#include "supabase/postgrest.h"
#include "supabase/supabase_client.h"
#include "utils/result.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace kv::messages_detail {

inline const QString kMessages = QStringLiteral("messages");
inline const QString kReactions = QStringLiteral("message_reactions");
inline const QString kPolls = QStringLiteral("polls");
inline const QString kPollVotes = QStringLiteral("poll_votes");
inline const QString kProfiles = QStringLiteral("profiles");
inline const QString kId = QStringLiteral("id");
inline const QString kGroupId = QStringLiteral("group_id");
inline const QString kSenderId = QStringLiteral("sender_id");
inline const QString kMessageId = QStringLiteral("message_id");
inline const QString kUserId = QStringLiteral("user_id");
inline const QString kPollId = QStringLiteral("poll_id");
inline const QString kOptionIndex = QStringLiteral("option_index");
inline const QString kCreatedAt = QStringLiteral("created_at");
inline const QString kCreatedBy = QStringLiteral("created_by");
inline const QString kContent = QStringLiteral("content");
inline const QString kContentType = QStringLiteral("content_type");
inline const QString kMetadata = QStringLiteral("metadata");
inline const QString kReplyTo = QStringLiteral("reply_to");
inline const QString kPinned = QStringLiteral("pinned");
inline const QString kEmoji = QStringLiteral("emoji");

inline const QString kReplySelect =
    QStringLiteral("id, content, content_type, sender_id, profiles!messages_sender_id_fkey(display_name)");
inline const QString kReactionSelect = QStringLiteral("emoji, user_id, profiles(display_name, avatar_url)");
inline const QString kLogPrefix = QStringLiteral("[messages] ");

inline const QString kBotRootPostRefused = QStringLiteral("Kênh thông báo chỉ cho bình luận vào thông báo có sẵn");
inline const QString kReactionFailedSnack = QStringLiteral("Không thả được cảm xúc, thử lại nhé.");
inline const QString kOptionBlank = QStringLiteral("Lựa chọn không được để trống");
inline const QString kOptionRefused = QStringLiteral(
    "Không thêm được lựa chọn (bình chọn đã đóng, đã đủ 12 lựa chọn, hoặc lựa chọn bị trùng)");

inline Error noClient()
{
    return Error::other(QStringLiteral("Chưa kết nối máy chủ"));
}

// The rows of an answer that is a list (an object counts as one row).
inline QJsonArray rowsOf(const QJsonValue &data)
{
    if (data.isArray())
        return data.toArray();
    if (data.isObject())
        return QJsonArray{data};
    return {};
}

// The rows read as messages; rows that cannot be read are dropped.
inline QList<Message> parseMessages(const QJsonArray &rows)
{
    QList<Message> out;
    out.reserve(rows.size());
    for (const QJsonValue &v : rows)
        if (v.isObject())
            if (std::optional<Message> m = Message::fromJson(v.toObject()))
                out.append(std::move(*m));
    return out;
}

// A list of one message, built outside coroutine bodies.
inline QList<Message> listOf(const Message &m)
{
    QList<Message> l;
    l.append(m);
    return l;
}

} // namespace kv::messages_detail
