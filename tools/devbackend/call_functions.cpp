#include "call_functions.h"

#include "iso_time.h"
#include "rtc_tokens.h"
#include "table_store.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

namespace kv::devbackend {

namespace {

HttpReply failure(int status, const QString &message)
{
    return HttpReply::json(status, QJsonObject{{QStringLiteral("error"), message}});
}

// A uid in the media channel: stable for one user in one call, positive and never 0.
qint64 mediaUid(const QString &callId, const QString &userId)
{
    const QByteArray digest = QCryptographicHash::hash((callId + QLatin1Char(':') + userId).toUtf8(),
                                                       QCryptographicHash::Sha256);
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | quint8(digest.at(i));
    return qint64(v & 0x7fffffff) | 1;
}

} // namespace

bool CallFunctions::owns(const QString &name)
{
    return name == QLatin1String("agora-token") || name == QLatin1String("dev-place-call");
}

HttpReply CallFunctions::handle(const HttpRequest &request, const AuthContext &caller, const QString &name)
{
    if (request.method != QLatin1String("POST"))
        return failure(405, QStringLiteral("POST only"));
    if (!caller.isUser())
        return failure(401, QStringLiteral("Unauthorized"));
    const QJsonDocument doc = QJsonDocument::fromJson(request.body);
    if (!doc.isObject())
        return failure(400, QStringLiteral("body must be a JSON object"));
    if (name == QLatin1String("agora-token"))
        return agoraToken(doc.object(), caller);
    return placeCall(doc.object(), caller);
}

HttpReply CallFunctions::agoraToken(const QJsonObject &body, const AuthContext &caller)
{
    const QJsonValue channel = body.value(QStringLiteral("channel"));
    if (!channel.isString() || channel.toString().isEmpty() || !body.value(QStringLiteral("device_id")).isString())
        return failure(400, QStringLiteral("channel and device_id are required"));
    // The newest call on that channel whose group the caller is in and to which the caller was invited.
    const QJsonObject *call = nullptr;
    for (const QJsonObject &row : m_store.rows(QStringLiteral("calls"))) {
        if (row.value(QStringLiteral("channel_name")) != channel)
            continue;
        if (!m_store.isMember(row.value(QStringLiteral("group_id")), caller.uid))
            continue;
        if (!call || row.value(QStringLiteral("created_at")).toString() > call->value(QStringLiteral("created_at")).toString())
            call = &row;
    }
    if (!call)
        return failure(403, QStringLiteral("not a member of this call"));
    const QString callId = call->value(QStringLiteral("id")).toString();
    const QJsonObject key{{QStringLiteral("call_id"), callId}, {QStringLiteral("user_id"), caller.uid}};
    if (!m_store.find(QStringLiteral("call_participants"), key))
        return failure(403, QStringLiteral("not invited to this call"));
    const qint64 uid = mediaUid(callId, caller.uid);
    Transaction tx(m_store);
    if (const MaybeError e = m_store.update(QStringLiteral("call_participants"), key,
                                            QJsonObject{{QStringLiteral("agora_uid"), double(uid)}}))
        return failure(500, e->message);
    tx.commit();
    return HttpReply::json(200, QJsonObject{{QStringLiteral("token"), m_tokens.issue(channel.toString(), uid)},
                                            {QStringLiteral("uid"), double(uid)}});
}

HttpReply CallFunctions::placeCall(const QJsonObject &body, const AuthContext &caller)
{
    const QJsonValue groupId = body.value(QStringLiteral("group_id"));
    const QString callType = body.value(QStringLiteral("call_type")).toString(QStringLiteral("voice"));
    if (!groupId.isString() || (callType != QLatin1String("voice") && callType != QLatin1String("video")))
        return failure(400, QStringLiteral("group_id and a call_type of voice or video are required"));
    if (!m_store.isMember(groupId, caller.uid))
        return failure(403, QStringLiteral("not a member of this group"));
    const QString callId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString channel = QStringLiteral("kv-") + callId;
    Transaction tx(m_store);
    if (const MaybeError e = m_store.insert(QStringLiteral("calls"),
                                            QJsonObject{{QStringLiteral("id"), callId},
                                                        {QStringLiteral("group_id"), groupId},
                                                        {QStringLiteral("caller_id"), caller.uid},
                                                        {QStringLiteral("channel_name"), channel},
                                                        {QStringLiteral("call_type"), callType},
                                                        {QStringLiteral("status"), QStringLiteral("ringing")}}))
        return failure(400, e->message);
    for (const QJsonObject &m : m_store.rows(QStringLiteral("group_members"))) {
        if (m.value(QStringLiteral("group_id")) != groupId)
            continue;
        if (const MaybeError e = m_store.insert(QStringLiteral("call_participants"),
                                                QJsonObject{{QStringLiteral("call_id"), callId},
                                                            {QStringLiteral("user_id"), m.value(QStringLiteral("user_id"))},
                                                            {QStringLiteral("status"), QStringLiteral("ringing")}}))
            return failure(400, e->message);
    }
    tx.commit();
    return HttpReply::json(200, QJsonObject{{QStringLiteral("call_id"), callId}, {QStringLiteral("channel_name"), channel}});
}

} // namespace kv::devbackend
