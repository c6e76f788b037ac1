/*
 * Turns a few arguments into a parsed message by filling a JSON row and running it through
 * `kv::Message::fromJson`, so tests get their messages by way of the real parser. Reactions are
 * built apart and passed in as an array. All messages share one group id.
 */
#pragma once

#include "features/chat/models/message.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// Message rows as the backend sends them, for tests of the thread.
namespace topic_fixture {

inline const QString kGroup = QStringLiteral("g-topic");
inline const QString kPost = QStringLiteral("post");

// `minute` sets the order in time and is padded to two digits: 7 gives "10:07:00". Keep it within
// 0 to 59.
inline kv::Message message(const QString &id, const QString &replyTo, int minute,
                           const QString &sender = QStringLiteral("u-author"), const QString &type = QStringLiteral("text"),
                           const QString &content = QStringLiteral("x"), const QJsonObject &metadata = {},
                           bool recalled = false, const QJsonArray &reactions = {})
{
    using namespace Qt::Literals::StringLiterals;
    QJsonObject row{{u"id"_s, id},
                    {u"group_id"_s, kGroup},
                    {u"sender_id"_s, sender},
                    {u"content"_s, content},
                    {u"content_type"_s, type},
                    {u"metadata"_s, metadata},
                    {u"recalled"_s, recalled},
                    {u"created_at"_s, u"2026-03-01T10:%1:00+00:00"_s.arg(minute, 2, 10, QLatin1Char('0'))},
                    {u"profiles"_s, QJsonObject{{u"id"_s, sender}, {u"display_name"_s, QString(u"Tên "_s + sender)}}},
                    {u"message_reactions"_s, reactions}};
    // A message that answers nothing has no `reply_to` key at all, rather than an empty one.
    if (!replyTo.isEmpty())
        row.insert(u"reply_to"_s, replyTo);
    // Dereferenced unchecked, so the row must be one the parser accepts.
    return *kv::Message::fromJson(row);
}

inline QJsonObject reaction(const QString &user, const QString &key)
{
    return QJsonObject{{QStringLiteral("user_id"), user}, {QStringLiteral("emoji"), key}};
}

} // namespace topic_fixture
