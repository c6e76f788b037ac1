#pragma once

#include "utils/result.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kv {

// One row of `call_participants`: whose row, its status and the user's uid in the media channel.
class CallParticipant
{
public:
    // `user_id` and `call_id` must be texts, otherwise the row is an error; status "ringing" when missing;
    // a fractional `agora_uid` is truncated; none when it is not a number.
    static Result<CallParticipant> fromJson(const QJsonObject &row);

    const QString &userId() const { return m_userId; }
    const QString &status() const { return m_status; }
    const std::optional<qint64> &agoraUid() const { return m_agoraUid; }

    bool operator==(const CallParticipant &other) const = default;

private:
    QString m_userId;
    QString m_status = QStringLiteral("ringing");
    std::optional<qint64> m_agoraUid;
};

} // namespace kv
