/*
 * Turns rows of `calls`, whether fetched or delivered by a realtime event, into Call values and
 * decides which statuses are final. Missing optional fields get defaults, so a row without a
 * status counts as ringing and not as over.
 */
#include "features/calls/models/call.h"

#include "models/json_fields.h"
#include "models/wire_time.h"
#include "utils/clock.h"

namespace kv {

bool CallStatus::isOver(const QString &status)
{
    return status == QLatin1String("ended") || status == QLatin1String("missed")
           || status == QLatin1String("declined") || status == QLatin1String("cancelled");
}

Result<Call> Call::fromJson(const QJsonObject &row)
{
    const std::optional<QString> id = json::optText(row.value(QLatin1String("id")));
    const std::optional<QString> groupId = json::optText(row.value(QLatin1String("group_id")));
    const std::optional<QString> callerId = json::optText(row.value(QLatin1String("caller_id")));
    if (!id || !groupId || !callerId)
        return Error{Error::Kind::Parse, {}, QStringLiteral("hàng cuộc gọi thiếu id, group_id hoặc caller_id"), {}, {}, 0};
    Call c;
    c.m_id = *id;
    c.m_groupId = *groupId;
    c.m_callerId = *callerId;
    c.m_channelName = json::text(row.value(QLatin1String("channel_name")));
    c.m_callType = json::text(row.value(QLatin1String("call_type")), QStringLiteral("voice"));
    c.m_status = json::text(row.value(QLatin1String("status")), QStringLiteral("ringing"));
    c.m_startedAt = parseWireTime(row.value(QLatin1String("started_at")));
    c.m_endedAt = parseWireTime(row.value(QLatin1String("ended_at")));
    // The current time stands in for a missing created_at, so two parses of the same such row can
    // compare unequal.
    c.m_createdAt = parseWireTime(row.value(QLatin1String("created_at"))).value_or(clock().now().toLocalTime());
    return c;
}

Call Call::copyWith(std::optional<QString> status, std::optional<std::optional<QDateTime>> startedAt) const
{
    Call c = *this;
    if (status)
        c.m_status = *status;
    // The outer optional says whether to replace, the inner one holds the new value: std::nullopt
    // keeps the start time, while an empty std::optional<QDateTime> clears it.
    if (startedAt)
        c.m_startedAt = *startedAt;
    return c;
}

} // namespace kv
