#pragma once

#include "features/assistant/client/agent_events.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv::assistant {

// Where the assistant chat talks to: a bridge's base URL and its access token.
struct AgentConfig
{
    std::optional<QString> url;
    std::optional<QString> token;

    // Both present and non-empty after trimming.
    bool isConfigured() const;
};

// One message of a session: the user's, the agent's reply or a notice the client adds.
struct AgentMessage
{
    QString id;
    bool fromUser = false;
    QString text;
    QStringList imageUrls;
    QDateTime createdAt; // local time
    // The event number of the reply it came from (0: none); tells a replayed reply from a new one.
    qint64 seq = 0;

    QJsonObject toJson() const;
    // Nothing when a field that must be a list holds something else.
    static std::optional<AgentMessage> fromJson(const QJsonObject &o, const QDateTime &now);
    bool operator==(const AgentMessage &) const = default;
};

inline bool operator==(const AgentPermission &a, const AgentPermission &b)
{
    return a.seq == b.seq && a.conv == b.conv && a.requestId == b.requestId && a.toolName == b.toolName
           && a.description == b.description && a.inputPreview == b.inputPreview;
}

// One conversation with the agent.
struct AgentSession
{
    static inline const QString kNewTitle = QStringLiteral("Cuộc trò chuyện mới");

    QString id;
    QString title = kNewTitle;
    QList<AgentMessage> messages;
    QList<AgentPermission> pending;
    bool awaitingReply = false;
    bool sending = false;
    bool hasUnread = false;
    std::optional<qint64> contextUsed;
    std::optional<qint64> contextWindow;
    QDateTime createdAt; // local time

    // contextUsed / contextWindow within 0..1; none without both or with a window of 0 or less.
    std::optional<double> contextFraction() const;

    QJsonObject toJson() const;
    // Nothing when "messages" is not a list, a context value not a number, or a message unreadable.
    static std::optional<AgentSession> fromJson(const QJsonObject &o, const QDateTime &now);
    bool operator==(const AgentSession &) const = default;
};

// The whole chat: the sessions in display order, the one on screen, the stream and the last error.
struct AgentChatState
{
    QList<AgentSession> sessions;
    std::optional<QString> activeId;
    bool connected = false;
    std::optional<QString> error;

    const AgentSession *active() const;
    bool operator==(const AgentChatState &) const = default;
};

// Local time as ISO-8601 without a zone designator.
QString agentTimeText(const QDateTime &t);
// ISO-8601 text (with or without zone) as local time; none when unparsable.
std::optional<QDateTime> parseAgentTime(const QString &text);

} // namespace kv::assistant
