/*
 * Reads a participant row into a value, with defaults for what may be absent.
 */
#include "features/calls/models/call_participant.h"

#include "models/json_fields.h"

namespace kv {

Result<CallParticipant> CallParticipant::fromJson(const QJsonObject &row)
{
    const std::optional<QString> userId = json::optText(row.value(QLatin1String("user_id")));
    // call_id is only checked, not stored, so a caller that needs the call has to keep its id
    // itself.
    if (!userId || !row.value(QLatin1String("call_id")).isString())
        return Error{Error::Kind::Parse, {}, QStringLiteral("hàng người tham gia thiếu call_id hoặc user_id"), {}, {}, 0};
    CallParticipant p;
    p.m_userId = *userId;
    p.m_status = json::text(row.value(QLatin1String("status")), QStringLiteral("ringing"));
    p.m_agoraUid = json::optInt(row.value(QLatin1String("agora_uid")));
    return p;
}

} // namespace kv
