/*
 * Issues and checks the media-channel tokens as signed JWTs. The constructor derives a signing key
 * from the backend's secret. issue() writes the grant and its times into the claims, and verify()
 * has the same key and the current time applied before it reads those claims back. No record of
 * issued tokens is kept, so a verdict rests on the token, the key and the clock.
 */
#include "rtc_tokens.h"

#include "jwt.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMessageAuthenticationCode>

namespace kv::devbackend {

namespace {
const QString kAudience = QStringLiteral("kestrovane-rtc");
} // namespace

// The label is the HMAC message and the secret its key. Changing either makes tokens already
// handed out fail verification.
RtcTokens::RtcTokens(const QByteArray &jwtSecret, QString appId)
    : m_key(QMessageAuthenticationCode::hash(QByteArrayLiteral("media channel tokens"), jwtSecret, QCryptographicHash::Sha256))
    , m_appId(std::move(appId))
{
}

QString RtcTokens::issue(const QString &channel, qint64 uid) const
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    return QString::fromLatin1(signJwt(QJsonObject{{QStringLiteral("aud"), kAudience},
                                                   {QStringLiteral("app"), m_appId},
                                                   {QStringLiteral("channel"), channel},
                                                   {QStringLiteral("uid"), double(uid)},
                                                   {QStringLiteral("iat"), double(now)},
                                                   {QStringLiteral("exp"), double(now + m_ttlSecs)}},
                                       m_key));
}

RtcTokens::Check RtcTokens::verify(const QString &token) const
{
    Check check;
    const JwtCheck jwt = verifyJwt(token.toUtf8(), m_key, QDateTime::currentSecsSinceEpoch());
    if (!jwt.claims) {
        check.failure = jwt.failure == JwtFailure::Expired ? Failure::Expired : Failure::Invalid;
        return check;
    }
    const QJsonObject &c = *jwt.claims;
    const QJsonValue uid = c.value(QStringLiteral("uid"));
    const QJsonValue exp = c.value(QStringLiteral("exp"));
    // A correctly signed token with another audience or a claim of the wrong type returns without
    // a grant, and its failure stays at the default, Invalid.
    if (c.value(QStringLiteral("aud")) != kAudience || !c.value(QStringLiteral("channel")).isString() || !uid.isDouble()
        || !exp.isDouble())
        return check;
    check.grant = RtcGrant{c.value(QStringLiteral("app")).toString(), c.value(QStringLiteral("channel")).toString(),
                           qint64(uid.toDouble()), qint64(exp.toDouble())};
    return check;
}

} // namespace kv::devbackend
