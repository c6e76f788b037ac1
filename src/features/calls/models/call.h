#pragma once

#include "utils/result.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace kv {

// The status rules of a call.
class CallStatus
{
public:
    CallStatus() = delete;

    // True for the final statuses "ended", "missed", "declined" and "cancelled" (exact spelling); false
    // for "ringing", "active" and anything else.
    static bool isOver(const QString &status);
};

// One row of `calls`. Immutable.
class Call
{
public:
    // `id`, `group_id` and `caller_id` must be texts, otherwise the row is an error. channel_name ""
    // when null, call_type "voice", status "ringing"; the times are parsed to local time (none when
    // missing or unreadable; created_at then the time of parsing).
    static Result<Call> fromJson(const QJsonObject &row);

    const QString &id() const { return m_id; }
    const QString &groupId() const { return m_groupId; }
    const QString &callerId() const { return m_callerId; }
    const QString &channelName() const { return m_channelName; }
    const QString &callType() const { return m_callType; }
    const QString &status() const { return m_status; }
    const std::optional<QDateTime> &startedAt() const { return m_startedAt; }
    const std::optional<QDateTime> &endedAt() const { return m_endedAt; }
    const QDateTime &createdAt() const { return m_createdAt; }

    // A copy with the status and/or the start time replaced; what is not given stays.
    Call copyWith(std::optional<QString> status, std::optional<std::optional<QDateTime>> startedAt = std::nullopt) const;

    bool isVideo() const { return m_callType == QLatin1String("video"); }
    bool isOver() const { return CallStatus::isOver(m_status); }

    bool operator==(const Call &other) const = default;

private:
    QString m_id;
    QString m_groupId;
    QString m_callerId;
    QString m_channelName;
    QString m_callType = QStringLiteral("voice");
    QString m_status = QStringLiteral("ringing");
    std::optional<QDateTime> m_startedAt;
    std::optional<QDateTime> m_endedAt;
    QDateTime m_createdAt;
};

} // namespace kv
