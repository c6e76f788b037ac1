/*
 * Converts the chat's records to and from JSON and answers small questions about them. Reading is
 * lenient with missing fields, which get defaults, but some wrongly typed ones reject the record,
 * and a rejected message rejects its whole session. Times pass through one pair of helpers,
 * written as local time and read back to local time.
 */
#include "features/assistant/chat/agent_records.h"

#include <QJsonArray>
#include <QJsonValue>

namespace kv::assistant {

namespace {

QString textOf(const QJsonValue &v)
{
    return v.isString() ? v.toString() : QString();
}

QDateTime timeOf(const QJsonValue &v, const QDateTime &now)
{
    // A missing, non-text or unparseable time falls back to the caller's now instead of failing
    // the record.
    if (v.isString())
        if (auto t = parseAgentTime(v.toString()))
            return *t;
    return now.toLocalTime();
}

// A number truncated to an integer, none when missing; false when present but not a number.
bool readCount(const QJsonObject &o, const QString &key, std::optional<qint64> &out)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isDouble())
        return false;
    // Truncation is toward zero: 12.9 becomes 12.
    out = qint64(v.toDouble());
    return true;
}

} // namespace

bool AgentConfig::isConfigured() const
{
    // Text of spaces alone counts as missing.
    return url && token && !url->trimmed().isEmpty() && !token->trimmed().isEmpty();
}

QString agentTimeText(const QDateTime &t)
{
    // The text carries no UTC offset, so parsing it again takes it as local time in whatever zone
    // the reader runs.
    return t.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

std::optional<QDateTime> parseAgentTime(const QString &text)
{
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(text, Qt::ISODate);
    if (!t.isValid())
        return std::nullopt;
    // A text with an offset or Z is converted, so the result is local time either way.
    return t.toLocalTime();
}

QJsonObject AgentMessage::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("fromUser"), fromUser);
    o.insert(QStringLiteral("text"), text);
    o.insert(QStringLiteral("imageUrls"), QJsonArray::fromStringList(imageUrls));
    o.insert(QStringLiteral("createdAt"), agentTimeText(createdAt));
    // Zero or less means no sequence number; the key is then left out, and fromJson ignores such
    // values too.
    if (seq > 0)
        o.insert(QStringLiteral("seq"), seq);
    return o;
}

std::optional<AgentMessage> AgentMessage::fromJson(const QJsonObject &o, const QDateTime &now)
{
    AgentMessage m;
    m.id = textOf(o.value(QStringLiteral("id")));
    m.text = textOf(o.value(QStringLiteral("text")));
    // Only a JSON true counts; the text "true" or the number 1 gives false.
    m.fromUser = o.value(QStringLiteral("fromUser")) == QJsonValue(true);
    const QJsonValue urls = o.value(QStringLiteral("imageUrls"));
    if (!urls.isUndefined() && !urls.isNull()) {
        // A value that is no array rejects the message, whereas entries in the array that are not
        // strings are merely skipped.
        if (!urls.isArray())
            return std::nullopt;
        for (const QJsonValue &u : urls.toArray())
            if (u.isString())
                m.imageUrls.append(u.toString());
    }
    m.createdAt = timeOf(o.value(QStringLiteral("createdAt")), now);
    std::optional<qint64> seq;
    // Unlike the session's counts, a seq of the wrong type is ignored and the message kept.
    if (readCount(o, QStringLiteral("seq"), seq) && seq && *seq > 0)
        m.seq = *seq;
    return m;
}

std::optional<double> AgentSession::contextFraction() const
{
    if (!contextUsed || !contextWindow || *contextWindow <= 0)
        return std::nullopt;
    // Clamped to 0 to 1: 50000 used of 200000 gives 0.25, and 250000 of 200000 gives 1. The window
    // check above keeps zero out of the division.
    return qBound(0.0, double(*contextUsed) / double(*contextWindow), 1.0);
}

QJsonObject AgentSession::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("title"), title);
    o.insert(QStringLiteral("createdAt"), agentTimeText(createdAt));
    QJsonArray list;
    for (const AgentMessage &m : messages)
        list.append(m.toJson());
    o.insert(QStringLiteral("messages"), list);
    if (contextUsed)
        o.insert(QStringLiteral("contextUsed"), *contextUsed);
    if (contextWindow)
        o.insert(QStringLiteral("contextWindow"), *contextWindow);
    return o;
}

std::optional<AgentSession> AgentSession::fromJson(const QJsonObject &o, const QDateTime &now)
{
    AgentSession s;
    s.id = textOf(o.value(QStringLiteral("id")));
    const QJsonValue title = o.value(QStringLiteral("title"));
    // An empty title is kept as it is; the default stands in only for a missing or non-text one.
    s.title = title.isString() ? title.toString() : kNewTitle;
    s.createdAt = timeOf(o.value(QStringLiteral("createdAt")), now);
    const QJsonValue messages = o.value(QStringLiteral("messages"));
    if (!messages.isUndefined() && !messages.isNull()) {
        if (!messages.isArray())
            return std::nullopt;
        // Entries that are not objects are skipped, but an object that fails to parse drops the
        // session.
        for (const QJsonValue &m : messages.toArray()) {
            if (!m.isObject())
                continue;
            auto message = AgentMessage::fromJson(m.toObject(), now);
            if (!message)
                return std::nullopt;
            s.messages.append(std::move(*message));
        }
    }
    // An absent or null count stays unset; one of another type rejects the session.
    if (!readCount(o, QStringLiteral("contextUsed"), s.contextUsed)
        || !readCount(o, QStringLiteral("contextWindow"), s.contextWindow))
        return std::nullopt;
    return s;
}

const AgentSession *AgentChatState::active() const
{
    if (!activeId)
        return nullptr;
    // The first match wins if ids repeat. The returned pointer refers into this state's own list,
    // so it must not be used after the list changes or the state is gone. An activeId with no
    // matching session gives null.
    for (const AgentSession &s : sessions)
        if (s.id == *activeId)
            return &s;
    return nullptr;
}

} // namespace kv::assistant
